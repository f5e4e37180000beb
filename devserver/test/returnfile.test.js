'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { createApp } = require('../src/app');
const { tempDir } = require('./support');

async function withServer(dataDir, fn) {
  const server = createApp({ dataDir }).listen(0, '127.0.0.1');
  await new Promise((resolve) => server.once('listening', resolve));
  try {
    await fn(`http://127.0.0.1:${server.address().port}`);
  } finally {
    server.close();
  }
}

test('serves the game configuration and refuses other names', async () => {
  const dataDir = tempDir();
  await withServer(dataDir, async (base) => {
    const ok = await fetch(`${base}/api/values/returnfile?fileName=Themes_ColorImage_Media_Textures_config.txt`);
    assert.strictEqual(ok.status, 200);
    assert.deepStrictEqual(await ok.json(), { preview_in_game: 1, instruction_in_game: 1 });

    for (const name of ['../package.json', 'game-config.json', '', '__proto__', 'constructor', 'toString']) {
      const res = await fetch(`${base}/api/values/returnfile?fileName=${encodeURIComponent(name)}`);
      assert.strictEqual(res.status, 404, name);
    }
  });
});

test('an operator copy in the data folder replaces the default', async () => {
  const dataDir = tempDir();
  fs.writeFileSync(path.join(dataDir, 'game-config.json'), '{"preview_in_game":0}');
  await withServer(dataDir, async (base) => {
    const res = await fetch(`${base}/api/values/returnfile?fileName=Themes_ColorImage_Media_Textures_config.txt`);
    assert.strictEqual(await res.text(), '{"preview_in_game":0}');
  });
});
