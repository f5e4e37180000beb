'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const net = require('node:net');
const path = require('node:path');
const Database = require('better-sqlite3');
const { startServer, call, admin, login, newDevice, upload, tempDir, JPEG } = require('./support');
const { Store } = require('../src/Store');

function manualClock() {
  const clock = { t: 1.7e12, now: () => clock.t, advance: (ms) => { clock.t += ms; } };
  return clock;
}

const loginWith = (base, code) => call(base, '/api/auth/logindevice', { fields: { code, deviceType: '1' } });

test('login attempts from one address wait longer after each failure past the free ones', async (t) => {
  const clock = manualClock();
  const srv = await startServer({ now: clock.now });
  t.after(() => srv.close());
  const code = srv.demo.loginCode;
  for (let i = 0; i < 10; i += 1) assert.strictEqual((await loginWith(srv.base, 'WRONG123')).status, 400, `free failure ${i + 1}`);

  const steps = [
    // [wait before, code, status]: the 11th failure sets a wait of 1 s, the 12th one of 2 s.
    [0, 'WRONG123', 400],
    [0, code, 429],
    [1000, 'WRONG123', 400],
    [1000, code, 429],
    [1000, code, 200],
  ];
  for (const [waitMs, attempt, status] of steps) {
    clock.advance(waitMs);
    const res = await loginWith(srv.base, attempt);
    assert.strictEqual(res.status, status, `${attempt} after ${waitMs} ms`);
    if (status === 429) assert.ok(Number(res.headers.get('retry-after')) >= 1);
  }
  // A success forgets the failures.
  assert.strictEqual((await loginWith(srv.base, 'WRONG123')).status, 400);
  assert.strictEqual((await loginWith(srv.base, code)).status, 200);
});

test('the remote log takes a burst per address, then refuses; big entries are refused', async (t) => {
  const clock = manualClock();
  const srv = await startServer({ now: clock.now });
  t.after(() => srv.close());
  const entry = { code: 'E', type: 'Error', content: 'x' };
  const big = await call(srv.base, '/api/log/insert', { fields: { ...entry, content: 'x'.repeat(70 * 1024) } });
  assert.strictEqual(big.status, 413);
  const statuses = [];
  for (let i = 0; i < 201; i += 1) statuses.push((await call(srv.base, '/api/log/insert', { fields: entry })).status);
  assert.deepStrictEqual([statuses.slice(0, 199).every((s) => s === 200), statuses[200]], [true, 429]);
  clock.advance(1000);
  assert.strictEqual((await call(srv.base, '/api/log/insert', { fields: entry })).status, 200);
});

test('operator codes have at least 8 characters', async (t) => {
  const srv = await startServer();
  t.after(() => srv.close());
  for (const [code, status] of [['ABC1234', 400], ['abcd1234', 200], ['A'.repeat(33), 400]]) {
    const res = await admin(srv.base, 'POST', `/devices/${srv.demo.deviceId}/code`, { code });
    assert.strictEqual(res.status, status, code);
  }
  await login(srv.base, 'ABCD1234');
});

test('a disabled device cannot set the room\'s current theme', async (t) => {
  const srv = await startServer();
  t.after(() => srv.close());
  const { device, token } = await newDevice(srv.base);
  await admin(srv.base, 'POST', `/devices/${device.deviceId}/disable`);
  const res = await call(srv.base, '/api/theme/appsetcurrenttheme', { token, fields: { themeId: '1' } });
  assert.strictEqual(res.status, 403);
  assert.strictEqual(srv.parts.store.pack(device.packId).currentThemeId, null);
});

test('uploads: the limit stops the reading, old uploads make room, URLs name the configured address', async (t) => {
  const srv = await startServer({ uploadLimit: 1000, uploadQuota: 3 * JPEG.length });
  t.after(() => srv.close());
  const { token } = await login(srv.base, srv.demo.loginCode);

  await t.test('a body over the limit is answered 413 before it has all been sent', async () => {
    const head = `POST /api/file/geturl HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer ${token}\r\n`
      + 'Content-Type: multipart/form-data; boundary=XyZ\r\nContent-Length: 100000000\r\n\r\n'
      + '--XyZ\r\nContent-Disposition: form-data; name=""; filename=".dat"\r\n\r\n';
    const answer = await new Promise((resolve) => {
      const socket = net.connect(Number(new URL(srv.base).port), '127.0.0.1');
      socket.on('error', () => {});
      socket.once('data', (chunk) => {
        socket.destroy();
        resolve(chunk.toString());
      });
      socket.write(head + 'x'.repeat(5000));
      setTimeout(() => {
        socket.destroy();
        resolve('');
      }, 2000);
    });
    assert.match(answer, /^HTTP\/1\.1 413 /);
  });

  await t.test('the oldest uploads are pruned beyond the quota', async () => {
    const quota = await startServer({ uploadQuota: 2 * JPEG.length });
    t.after(() => quota.close());
    const { token: tok } = await login(quota.base, quota.demo.loginCode);
    const urls = [];
    for (let i = 0; i < 3; i += 1) urls.push((await upload(quota.base, tok)).json.data.url);
    const statuses = await Promise.all(urls.map((url) => fetch(url).then((r) => r.status)));
    assert.deepStrictEqual(statuses, [404, 200, 200]);
    assert.strictEqual(fs.readdirSync(path.join(quota.dataDir, 'uploads')).length, 2);
  });

  await t.test('the Host header does not choose the address in answers', async () => {
    const plain = await startServer();
    const configured = await startServer({ publicUrl: 'https://venue.example:8443/' });
    t.after(() => Promise.all([plain.close(), configured.close()]));
    for (const [server, expected] of [[plain, plain.base], [configured, 'https://venue.example:8443']]) {
      const { token: tokenOf } = await login(server.base, server.demo.loginCode);
      // fetch does not let a caller set Host, so the request goes out raw.
      const body = Buffer.concat([
        Buffer.from('--B\r\nContent-Disposition: form-data; name=""; filename=".dat"\r\n\r\n'), JPEG, Buffer.from('\r\n--B--\r\n'),
      ]);
      const answer = await new Promise((resolve) => {
        const socket = net.connect(Number(new URL(server.base).port), '127.0.0.1');
        let text = '';
        socket.on('data', (chunk) => {
          text += chunk;
          if (text.includes('}')) {
            socket.destroy();
            resolve(text);
          }
        });
        socket.write(`POST /api/file/geturl HTTP/1.1\r\nHost: evil.example\r\nAuthorization: Bearer ${tokenOf}\r\n`
          + `Content-Type: multipart/form-data; boundary=B\r\nContent-Length: ${body.length}\r\nConnection: close\r\n\r\n`);
        socket.write(body);
      });
      const { url } = JSON.parse(answer.slice(answer.indexOf('{'))).data;
      assert.ok(url.startsWith(`${expected}/uploads/`), url);
    }
  });
});

test('the database holds no login code or token in the clear, and only its user reads it', async (t) => {
  const dataDir = tempDir();
  const srv = await startServer({ dataDir });
  t.after(() => srv.close());
  const { token } = await login(srv.base, srv.demo.loginCode);
  const { url } = (await upload(srv.base, token)).json.data;
  const dbFiles = fs.readdirSync(dataDir).filter((name) => name.startsWith('devserver.sqlite'));
  assert.ok(dbFiles.length >= 1);
  for (const name of dbFiles) {
    const bytes = fs.readFileSync(path.join(dataDir, name)).toString('latin1');
    assert.ok(!bytes.includes(srv.demo.loginCode) && !bytes.includes(token), name);
    assert.strictEqual(fs.statSync(path.join(dataDir, name)).mode & 0o777, 0o600, name);
  }
  const uploads = path.join(dataDir, 'uploads');
  assert.strictEqual(fs.statSync(uploads).mode & 0o777, 0o700);
  assert.strictEqual(fs.statSync(path.join(uploads, path.basename(url))).mode & 0o777, 0o600);
});

test('login codes kept in the clear by an older data folder are hashed when it opens', () => {
  const dataDir = tempDir();
  const first = new Store(dataDir);
  const account = first.createAccount('Old venue');
  const pack = first.createPack(account.accountId);
  const device = first.createDevice(pack.packId, 'Old tablet');
  first.close();
  const raw = new Database(path.join(dataDir, 'devserver.sqlite'));
  raw.prepare('UPDATE devices SET login_code = ? WHERE device_id = ?').run('OLDCODE1', device.deviceId);
  raw.close();

  const store = new Store(dataDir);
  assert.strictEqual(store.deviceByLoginCode('OLDCODE1').deviceId, device.deviceId);
  const kept = store.db.prepare('SELECT login_code FROM devices').pluck().get();
  assert.notStrictEqual(kept, 'OLDCODE1');
  store.close();
});
