'use strict';

const test = require('node:test');
const assert = require('node:assert');
const { startServer } = require('./support');

function expectedBytes(n) {
  return Buffer.from(Array.from({ length: n }, (_, i) => i % 251));
}

test('test routes are mounted only with testRoutes', async () => {
  const server = await startServer();
  try {
    assert.strictEqual((await fetch(`${server.base}/_test/ping`)).status, 404);
  } finally {
    await server.close();
  }
});

test('test routes', async (t) => {
  const server = await startServer({ testRoutes: true });
  const base = `${server.base}/_test`;
  t.after(() => server.close());

  await t.test('bytes: sized pattern with Content-Length, or chunked', async () => {
    for (const n of [0, 1, 251 * 4096 + 7]) {
      const res = await fetch(`${base}/bytes?n=${n}`);
      assert.strictEqual(res.headers.get('content-length'), String(n));
      assert.ok(Buffer.from(await res.arrayBuffer()).equals(expectedBytes(n)), `n=${n}`);
    }
    const chunked = await fetch(`${base}/bytes?n=1000&chunked=1`);
    assert.strictEqual(chunked.headers.get('content-length'), null);
    assert.strictEqual((await chunked.arrayBuffer()).byteLength, 1000);
    assert.strictEqual((await fetch(`${base}/bytes?n=-1`)).status, 400);
  });

  await t.test('bytes: stallAfter sends a prefix and then hangs', async () => {
    const controller = new AbortController();
    const res = await fetch(`${base}/bytes?n=100000&stallAfter=3000`, { signal: controller.signal });
    assert.strictEqual(res.headers.get('content-length'), '100000');
    const reader = res.body.getReader();
    let received = 0;
    while (received < 3000) received += (await reader.read()).value.length;
    assert.strictEqual(received, 3000);
    const next = reader.read();
    const outcome = await Promise.race([next.then(() => 'data'), new Promise((r) => setTimeout(() => r('stalled'), 200))]);
    assert.strictEqual(outcome, 'stalled');
    controller.abort();
    await next.catch(() => {});
  });

  await t.test('slow answers after the delay', async () => {
    const started = Date.now();
    const res = await fetch(`${base}/slow?ms=150`);
    assert.strictEqual(await res.text(), 'slow');
    assert.ok(Date.now() - started >= 140);
  });

  await t.test('held answers come when the test releases them', async () => {
    const first = fetch(`${base}/held?name=a`);
    const second = fetch(`${base}/held?name=a`);
    const other = fetch(`${base}/held?name=b`);
    // A release answers only the holds that have reached the server: release
    // until each has been counted.
    const releaseAll = async (name, expected) => {
      let total = 0;
      while (total < expected) {
        total += Number(await (await fetch(`${base}/release?name=${name}`, { method: 'POST' })).text());
        await new Promise((r) => setImmediate(r));
      }
      assert.strictEqual(total, expected);
    };
    await releaseAll('a', 2);
    assert.strictEqual(await (await first).text(), 'held');
    assert.strictEqual(await (await second).text(), 'held');
    await releaseAll('b', 1);
    assert.strictEqual(await (await other).text(), 'held');
  });

  await t.test('echo returns method, headers and body and sets asked headers', async () => {
    const body = Buffer.from([0, 1, 2, 255]);
    const res = await fetch(`${base}/echo?setHeader=X-One:1&setHeader=X-Two:%20two`, {
      method: 'PATCH',
      headers: { 'X-Custom': 'abc', 'Content-Type': 'application/octet-stream' },
      body,
    });
    assert.strictEqual(res.headers.get('x-one'), '1');
    assert.strictEqual(res.headers.get('x-two'), 'two');
    const json = await res.json();
    assert.strictEqual(json.method, 'PATCH');
    assert.strictEqual(json.headers['x-custom'], 'abc');
    assert.strictEqual(json.bodyLength, 4);
    assert.ok(Buffer.from(json.bodyBase64, 'base64').equals(body));
  });

  await t.test('form parses URL-encoded and multipart bodies', async () => {
    const encoded = await (await fetch(`${base}/form`, { method: 'POST', body: new URLSearchParams([['a', '1 & 2'], ['a', 'é']]) })).json();
    assert.deepStrictEqual(encoded.fields, [{ name: 'a', value: '1 & 2' }, { name: 'a', value: 'é' }]);

    const multipart = new FormData();
    multipart.append('code', 'X1');
    multipart.append('file', new Blob([Buffer.from([9, 8, 7])], { type: 'image/jpeg' }), 'page.jpg');
    const parsed = await (await fetch(`${base}/form`, { method: 'POST', body: multipart })).json();
    assert.deepStrictEqual(parsed.fields, [{ name: 'code', value: 'X1' }]);
    assert.deepStrictEqual(parsed.files, [{ name: 'file', fileName: 'page.jpg', contentType: 'image/jpeg', base64: 'CQgH' }]);

    assert.strictEqual((await fetch(`${base}/form`, { method: 'POST', body: 'x', headers: { 'Content-Type': 'text/plain' } })).status, 400);
  });

  await t.test('status answers with the asked code', async () => {
    const res = await fetch(`${base}/status/503`, { method: 'DELETE' });
    assert.strictEqual(res.status, 503);
    assert.strictEqual(await res.text(), 'status 503');
    assert.strictEqual((await fetch(`${base}/status/42`)).status, 400);
  });
});
