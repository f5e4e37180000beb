'use strict';

const test = require('node:test');
const assert = require('node:assert');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const readline = require('node:readline');
const { tempDir, login, call } = require('./support');

const SERVER = path.join(__dirname, '..', 'src', 'server.js');

// Starts src/server.js and reads its first three stdout lines.
async function runServer(t, args) {
  const child = spawn(process.execPath, [SERVER, '--port', '0', ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
  t.after(() => child.kill('SIGTERM'));
  const lines = [];
  const reader = readline.createInterface({ input: child.stdout });
  await new Promise((resolve, reject) => {
    child.once('exit', (code) => reject(new Error(`server ended with ${code}`)));
    reader.on('line', (line) => {
      lines.push(line);
      if (lines.length === 3) resolve();
    });
  });
  return { child, lines, base: lines[0].split(' ').pop() };
}

function stopped(child) {
  return new Promise((resolve) => {
    child.once('exit', resolve);
    child.kill('SIGTERM');
  });
}

test('start-up lines name the address, the demo login code and the demo big screen', async (t) => {
  const dataDir = tempDir();
  const first = await runServer(t, ['--data', dataDir]);
  assert.match(first.lines[0], /^pagelift devserver listening on http:\/\/127\.0\.0\.1:\d+$/);
  const code = /^pagelift devserver demo login code: ([A-Z0-9]+)$/.exec(first.lines[1])[1];
  const device = await login(first.base, code);
  const screen = new RegExp(`^pagelift devserver demo big screen: ${first.base}/tv\\?room=${device.devicePackId}#key=([A-Za-z0-9_-]{32})$`);
  assert.match(first.lines[2], screen);
  const content = (await call(first.base, '/api/account/getcontentbyaccountapp', { token: device.token })).json.data;
  assert.deepStrictEqual(content.themes.map((th) => th.name), ['ocean', 'farm']);
  assert.strictEqual(await stopped(first.child), 0);

  // The same data folder keeps the same demo device and its login.
  const again = await runServer(t, ['--data', dataDir]);
  assert.deepStrictEqual(again.lines.slice(1), first.lines.slice(1).map((line) => line.replace(first.base, again.base)));
  const check = await call(again.base, '/api/auth/checktoken', { fields: { token: device.token }, token: device.token });
  assert.strictEqual(check.status, 200);
});

test('--demo-code fixes the code and --themes picks the theme folders', async (t) => {
  const themes = tempDir();
  const fixture = path.join(__dirname, '..', 'fixtures', 'themes', 'farm');
  fs.cpSync(fixture, path.join(themes, 'farm'), { recursive: true });
  fs.mkdirSync(path.join(themes, 'broken'));
  fs.writeFileSync(path.join(themes, 'broken', 'theme.json'), '{ not json');
  const srv = await runServer(t, ['--data', tempDir(), '--demo-code', 'venue4242', '--themes', themes]);
  assert.strictEqual(srv.lines[1], 'pagelift devserver demo login code: VENUE4242');
  const device = await login(srv.base, 'VENUE4242');
  const content = (await call(srv.base, '/api/account/getcontentbyaccountapp', { token: device.token })).json.data;
  assert.deepStrictEqual(content.themes.map((th) => th.name), ['farm'], 'the broken folder is left out');
});
