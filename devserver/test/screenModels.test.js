'use strict';

const test = require('node:test');
const assert = require('node:assert');
const { ZipEntries } = require('../src/ZipEntries');
const { startServer, tempDir } = require('./support');
const { zipOf, figureGlb, modelThemes } = require('./modelTheme');

test('zip entries read back stored and deflated, and a damaged archive is refused', () => {
  const entries = { 'a/one.txt': Buffer.from('one'), 'b/empty': Buffer.alloc(0), 'c/long.bin': Buffer.alloc(5000, 7) };
  for (const deflate of [false, true]) {
    const zip = new ZipEntries(zipOf(entries, { deflate }));
    assert.deepStrictEqual(zip.names(), Object.keys(entries));
    for (const [name, data] of Object.entries(entries)) assert.deepStrictEqual(zip.read(name), data);
    assert.strictEqual(zip.read('missing'), null);
  }
  const damaged = zipOf({ 'x.txt': Buffer.from('hello') });
  damaged[30 + 'x.txt'.length] ^= 1;
  assert.throws(() => new ZipEntries(damaged).read('x.txt'), /damaged/);
  assert.throws(() => new ZipEntries(Buffer.from('not a zip at all, just some text')), /not a zip/);
  assert.throws(() => new ZipEntries(zipOf({ 'big.bin': Buffer.alloc(100) }), { maxEntrySize: 10 }).read('big.bin'), /larger/);
});

test('a big screen gets the models of its pack\'s current theme, and only with its key', async (t) => {
  const srv = await startServer({ themesDir: modelThemes(tempDir(), ['turtle', 'sea turtle']) });
  t.after(() => srv.close());
  const headers = { 'X-Screen-Key': srv.demo.screenKey };
  assert.strictEqual((await fetch(`${srv.base}/tv/models`)).status, 401);
  assert.strictEqual((await fetch(`${srv.base}/tv/models`, { headers: { 'X-Screen-Key': 'wrong' } })).status, 401);

  const { data } = await (await fetch(`${srv.base}/tv/models`, { headers })).json();
  assert.deepStrictEqual(data, {
    themeId: 1,
    version: '1',
    models: [
      { group: 'default', name: 'sea turtle', url: '/tv/models/1/1/default/sea%20turtle.glb' },
      { group: 'default', name: 'turtle', url: '/tv/models/1/1/default/turtle.glb' },
    ],
  });
  const model = await fetch(`${srv.base}${data.models[0].url}`, { headers });
  assert.strictEqual(model.headers.get('content-type'), 'model/gltf-binary');
  assert.deepStrictEqual(Buffer.from(await model.arrayBuffer()), figureGlb());
  assert.strictEqual((await fetch(`${srv.base}${data.models[0].url}`)).status, 401);
  for (const wrong of ['/tv/models/2/1/default/turtle.glb', '/tv/models/1/2/default/turtle.glb', '/tv/models/1/1/pond/turtle.glb',
    '/tv/models/1/1/default/fish.glb', '/tv/models/1/1/default/turtle', '/tv/models/1/1/default/..%2F..%2Fturtle.glb']) {
    assert.strictEqual((await fetch(`${srv.base}${wrong}`, { headers })).status, 404, wrong);
  }
  // three.js comes from the installed package.
  assert.match(await (await fetch(`${srv.base}/tv/three/three.module.js`)).text(), /three\.core\.js/);
});
