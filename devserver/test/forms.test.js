'use strict';

const test = require('node:test');
const assert = require('node:assert');
const net = require('node:net');
const { startServer, call, login, upload, JPEG } = require('./support');

// Writes a raw HTTP request and resolves with what came back (possibly
// nothing) once the server closed or the wait ran out.
function rawRequest(base, text, { endAfterWrite = true, waitMs = 1500 } = {}) {
  const { port } = new URL(base);
  return new Promise((resolve) => {
    const socket = net.connect(Number(port), '127.0.0.1');
    let answer = '';
    const done = () => {
      socket.destroy();
      resolve(answer);
    };
    const timer = setTimeout(done, waitMs);
    socket.on('data', (chunk) => {
      answer += chunk;
    });
    socket.on('error', () => {});
    socket.on('close', () => {
      clearTimeout(timer);
      resolve(answer);
    });
    socket.write(text, () => {
      if (endAfterWrite) socket.end();
    });
  });
}

function multipartHead(route, { token, boundary = 'XyZ', length }) {
  return `POST ${route} HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer ${token}\r\n`
    + `Content-Type: multipart/form-data; boundary=${boundary}\r\nContent-Length: ${length}\r\n\r\n`;
}

test('broken forms are refused with 400 and cost the server nothing', async (t) => {
  const srv = await startServer();
  t.after(() => srv.close());
  const { token } = await login(srv.base, srv.demo.loginCode);
  const stillServing = async () => assert.strictEqual((await upload(srv.base, token)).status, 200);

  await t.test('an upload whose file part never ends', async () => {
    const body = '--XyZ\r\nContent-Disposition: form-data; name=""; filename=".dat"\r\n'
      + `Content-Type: application/octet-stream\r\n\r\n${JPEG.toString('latin1')}`;
    const head = multipartHead('/api/file/geturl', { token, length: Buffer.byteLength(body, 'latin1') });
    const answer = await rawRequest(srv.base, head + body);
    assert.match(answer, /^HTTP\/1\.1 400 /);
    await stillServing();
  });

  await t.test('a client that drops mid-upload', async () => {
    const body = `--XyZ\r\nContent-Disposition: form-data; name=""; filename=".dat"\r\n\r\n${'x'.repeat(1000)}`;
    const head = multipartHead('/api/file/geturl', { token, length: 100000 });
    await rawRequest(srv.base, head + body, { waitMs: 200 });
    await stillServing();
  });

  await t.test('form routes answer a broken multipart body with 400 and one short log line', async () => {
    const cases = [
      ['/api/auth/logindevice', '--XyZ\r\nContent-Disposition: form-data; name="code"\r\n\r\nABC'],
      ['/api/log/insert', '--XyZ\r\nnot a header\r\n\r\n--XyZ--'],
      ['/api/auth/checktoken', 'no boundary at all'],
      ['/api/file/geturl', '--XyZ\r\nContent-Disposition: form-data; name=""; filename=".dat"\r\n\r\nab\r\n--XyZ'],
    ];
    for (const [route, body] of cases) {
      const before = srv.logs.length;
      const res = await call(srv.base, route, {
        token,
        body,
        headers: { 'Content-Type': 'multipart/form-data; boundary=XyZ' },
      });
      assert.strictEqual(res.status, 400, route);
      assert.strictEqual(res.json.statuscode, 400, route);
      const added = srv.logs.slice(before);
      assert.strictEqual(added.length, 1, `${route}: ${added.join('|')}`);
      assert.ok(!/\n|    at /.test(added[0]), `${route}: no stack trace: ${added[0]}`);
    }
    await stillServing();
  });
});
