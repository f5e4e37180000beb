'use strict';

const test = require('node:test');
const assert = require('node:assert');
const { execFileSync, spawn } = require('node:child_process');
const readline = require('node:readline');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');
const { startServer, login, joined, nextEvent, upload, tempDir } = require('./support');

function chromiumOnPath() {
  try {
    return execFileSync('which', ['chromium'], { encoding: 'utf8' }).trim() || null;
  } catch {
    return null;
  }
}

const executablePath = chromiumOnPath();
const SCREENSHOT = path.join(process.env.PAGELIFT_SCREENSHOT_DIR || os.tmpdir(), 'pagelift-big-screen.png');

test('the big-screen page shows hand-overs newest first and answers each device', { skip: !executablePath && 'chromium is not installed' }, async (t) => {
  const srv = await startServer();
  t.after(() => srv.close());
  const browser = await chromium.launch({ executablePath, args: ['--no-sandbox'] });
  t.after(() => browser.close());
  const page = await browser.newPage({ viewport: { width: 1000, height: 600 } });

  const room = srv.demo.packId;
  await page.goto(`${srv.base}/tv?room=${encodeURIComponent(room)}&delay=50&time=7#key=${srv.demo.screenKey}`);
  await page.waitForSelector('#status.connected');
  // The key leaves the address at once and never shows on the page.
  assert.ok(!page.url().includes(srv.demo.screenKey));
  assert.ok(!(await page.content()).includes(srv.demo.screenKey));
  assert.ok(!(await page.innerText('body')).includes(room));

  const device = await login(srv.base, srv.demo.loginCode);
  const socket = srv.connect({ token: device.token });
  await joined(socket);

  const handOver = async (model, picture) => {
    const { url } = (await upload(srv.base, device.token, fs.readFileSync(path.join(__dirname, 'fixtures', picture)))).json.data;
    const answer = nextEvent(socket, 'ResponseReceiveTexture', 5000);
    socket.emit('SetTexture', JSON.stringify({
      base64: url, fileName: model, DeviceId: device.deviceId, DeviceName: device.name, roomName: room,
    }));
    return JSON.parse(await answer);
  };

  assert.deepStrictEqual(await handOver('Turtle', 'turtle.jpg'), { ToDeviceId: device.deviceId, Time: 7 });
  assert.deepStrictEqual(await handOver('Fish', 'fish.jpg'), { ToDeviceId: device.deviceId, Time: 7 });

  const cards = await page.$$eval('.texture', (nodes) => nodes.map((n) => [n.querySelector('.model').textContent, n.querySelector('.device').textContent]));
  assert.deepStrictEqual(cards, [['Fish', 'Demo tablet'], ['Turtle', 'Demo tablet']]);
  await page.waitForFunction(() => [...document.images].every((img) => img.complete && img.naturalWidth === 512));
  await page.screenshot({ path: SCREENSHOT });
  t.diagnostic(`screenshot: ${SCREENSHOT}`);

  // Without its key the page is refused and says so.
  const keyless = await browser.newPage();
  await keyless.goto(`${srv.base}/tv?room=${encodeURIComponent(room)}`);
  await keyless.waitForFunction(() => document.getElementById('status').textContent.startsWith('no screen key'));
});

test('the command-line big screen answers hand-overs and keeps the textures', async (t) => {
  const srv = await startServer();
  t.after(() => srv.close());
  const room = srv.demo.packId;
  const saveDir = tempDir();
  const bot = spawn(process.execPath, [path.join(__dirname, '..', 'bin', 'big-screen.js'),
    '--url', srv.base, '--delay', '0', '--time', '4', '--save', saveDir], {
    stdio: ['ignore', 'pipe', 'inherit'],
    env: { ...process.env, PAGELIFT_SCREEN_KEY: srv.demo.screenKey },
  });
  t.after(() => bot.kill('SIGTERM'));
  const lines = readline.createInterface({ input: bot.stdout })[Symbol.asyncIterator]();
  assert.strictEqual((await lines.next()).value, `big screen in room ${room}`);

  const device = await login(srv.base, srv.demo.loginCode);
  const socket = srv.connect({ token: device.token });
  await joined(socket);
  const jpeg = fs.readFileSync(path.join(__dirname, 'fixtures', 'turtle.jpg'));
  const { url } = (await upload(srv.base, device.token, jpeg)).json.data;
  const answer = nextEvent(socket, 'ResponseReceiveTexture', 5000);
  socket.emit('SetTexture', JSON.stringify({ base64: url, fileName: 'Turtle', DeviceId: device.deviceId, DeviceName: device.name, roomName: room }));

  assert.strictEqual((await lines.next()).value, `big screen received Turtle from Demo tablet ${url}`);
  assert.deepStrictEqual(JSON.parse(await answer), { ToDeviceId: device.deviceId, Time: 4 });
  assert.deepStrictEqual(fs.readFileSync(path.join(saveDir, '1-Turtle.jpg')), jpeg);
});
