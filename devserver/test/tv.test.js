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

// Headless Debian chromium with a fresh profile; the sandbox is left out only
// for root, which it cannot run as.
async function launchBrowser(t) {
  const context = await chromium.launchPersistentContext(tempDir(), {
    executablePath,
    headless: true,
    chromiumSandbox: process.getuid() !== 0,
    viewport: { width: 1000, height: 600 },
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  t.after(() => context.close());
  return context;
}

// A logged-in demo device in its room that hands drawings over and returns the
// big screen's answer to each.
async function sendingDevice(srv) {
  const device = await login(srv.base, srv.demo.loginCode);
  const socket = srv.connect({ token: device.token });
  await joined(socket);
  return async (model, picture) => {
    const { url } = (await upload(srv.base, device.token, fs.readFileSync(path.join(__dirname, 'fixtures', picture)))).json.data;
    const answer = nextEvent(socket, 'ResponseReceiveTexture', 5000);
    socket.emit('SetTexture', JSON.stringify({
      base64: url, fileName: model, DeviceId: device.deviceId, DeviceName: device.name, roomName: srv.demo.packId,
    }));
    const { ToDeviceId, Time } = JSON.parse(await answer);
    assert.strictEqual(ToDeviceId, device.deviceId);
    return { url, Time };
  };
}

const onScreen = (page) => page.$$eval('#stage [data-image-path]', (nodes) => nodes.map((n) => [n.dataset.model, n.querySelector('.device').textContent]));

test('the big-screen page queues drawings and answers with the seconds until each is shown', { skip: !executablePath && 'chromium is not installed' }, async (t) => {
  const srv = await startServer();
  t.after(() => srv.close());
  const context = await launchBrowser(t);
  const page = await context.newPage();

  const room = srv.demo.packId;
  await page.goto(`${srv.base}/tv?room=${encodeURIComponent(room)}&delay=50&slots=1&show=30#key=${srv.demo.screenKey}`);
  await page.waitForSelector('#status.connected');
  // The key leaves the address at once and never shows on the page.
  assert.ok(!page.url().includes(srv.demo.screenKey));
  assert.ok(!(await page.content()).includes(srv.demo.screenKey));
  assert.ok(!(await page.innerText('body')).includes(room));

  const handOver = await sendingDevice(srv);
  // One slot of 30 s: the first is shown at once, each next one waits for all
  // before it (a little less than whole turns, as time goes on meanwhile).
  assert.strictEqual((await handOver('Turtle', 'turtle.jpg')).Time, 0);
  await page.waitForFunction(() => document.querySelectorAll('#stage [data-image-path]').length === 1);
  const second = (await handOver('Fish', 'fish.jpg')).Time;
  const third = (await handOver('Turtle', 'fish.jpg')).Time;
  assert.ok(second >= 28 && second <= 30, `second waits ${second} s`);
  assert.ok(third - second >= 29 && third - second <= 30, `third waits ${third} s`);
  assert.deepStrictEqual(await onScreen(page), [['Turtle', 'Demo tablet']]);
  await page.screenshot({ path: SCREENSHOT });
  t.diagnostic(`screenshot: ${SCREENSHOT}`);

  // Without its key the page is refused and says so.
  const keyless = await context.newPage();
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
