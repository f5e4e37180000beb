'use strict';

const test = require('node:test');
const assert = require('node:assert');
const { execFileSync, spawn } = require('node:child_process');
const readline = require('node:readline');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');
const { startServer, login, joined, nextEvent, upload, tempDir, admin } = require('./support');
const { modelThemes } = require('./modelTheme');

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
async function launchBrowser(t, extraArgs = []) {
  const context = await chromium.launchPersistentContext(tempDir(), {
    executablePath,
    headless: true,
    chromiumSandbox: process.getuid() !== 0,
    viewport: { width: 1000, height: 600 },
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync', ...extraArgs],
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
    const bytes = Buffer.isBuffer(picture) ? picture : fs.readFileSync(path.join(__dirname, 'fixtures', picture));
    const { url } = (await upload(srv.base, device.token, bytes)).json.data;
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

// A drawing, made by the browser, whose left half is orange and right half
// blue, so its colours and which way round it lies both show on a model.
const HALVES = [[224, 112, 32], [32, 96, 208]];
async function halvesJpeg(page) {
  const dataUrl = await page.evaluate((halves) => {
    const canvas = document.createElement('canvas');
    canvas.width = 512;
    canvas.height = 362;
    const context = canvas.getContext('2d');
    halves.forEach(([r, g, b], i) => {
      context.fillStyle = `rgb(${r}, ${g}, ${b})`;
      context.fillRect(i * 256, 0, 256, 362);
    });
    return canvas.toDataURL('image/jpeg', 0.95);
  }, HALVES);
  return Buffer.from(dataUrl.split(',')[1], 'base64');
}

// The page's drawing on screen, with the canvas's colours a quarter and three
// quarters across it at its middle's height (5x5 pixels averaged), and where
// its label is.
function lookAtActor(page, imagePath) {
  return page.evaluate((path) => {
    const canvas = document.querySelector('#stage canvas');
    // Read in the same task as the frame is drawn, before the canvas is cleared.
    const actor = window.bigScreen.snapshot().find((a) => a.imagePath === path);
    const copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const rect = canvas.getBoundingClientRect();
    const scale = canvas.width / rect.width;
    const colourAt = (x, y) => {
      const { data } = context.getImageData(Math.round((x - rect.left) * scale) - 2, Math.round((y - rect.top) * scale) - 2, 5, 5);
      return [0, 1, 2].map((c) => Math.round(data.filter((_, i) => i % 4 === c).reduce((sum, v) => sum + v, 0) / 25));
    };
    const width = actor.box.right - actor.box.left;
    const label = document.querySelector(`.label[data-image-path="${path}"]`).getBoundingClientRect();
    return {
      ...actor,
      halves: [0.25, 0.75].map((across) => colourAt(actor.box.left + across * width, actor.box.middle.y)),
      label: { x: (label.left + label.right) / 2, bottom: label.bottom },
    };
  }, imagePath);
}

// Until the drawing's middle has walked into the view.
function waitUntilInView(page, imagePath) {
  return page.waitForFunction((path) => {
    const actor = window.bigScreen.snapshot().find((a) => a.imagePath === path);
    return actor && actor.box.middle.x > 100 && actor.box.middle.x < window.innerWidth - 100;
  }, imagePath);
}

test('a received drawing walks across the screen on its model, labelled, until the operator hides it', { skip: !executablePath && 'chromium is not installed' }, async (t) => {
  const srv = await startServer({ themesDir: modelThemes(tempDir(), ['turtle']) });
  t.after(() => srv.close());
  const context = await launchBrowser(t);
  const page = await context.newPage();
  await page.goto(`${srv.base}/tv?delay=0&slots=2&show=8#key=${srv.demo.screenKey}`);
  await page.waitForSelector('#status.connected');
  const handOver = await sendingDevice(srv);

  const turtle = await handOver('Turtle', await halvesJpeg(page));
  const fish = await handOver('Fish', 'fish.jpg');
  const turtlePath = new URL(turtle.url).pathname;
  const fishPath = new URL(fish.url).pathname;
  await page.waitForFunction(() => [...document.querySelectorAll('.label')].filter((l) => l.dataset.state === 'shown').length === 2);
  await waitUntilInView(page, turtlePath);

  const onModel = await lookAtActor(page, turtlePath);
  assert.strictEqual(onModel.mode, 'model');
  assert.ok(onModel.maps.length > 0 && onModel.maps.every((src) => src.endsWith(turtlePath)), JSON.stringify(onModel.maps));
  // The model is unlit, so the canvas shows the drawing's own colours, the
  // right way round.
  onModel.halves.forEach((colour, half) => colour.forEach((value, c) => assert.ok(Math.abs(value - HALVES[half][c]) <= 12, `shown ${JSON.stringify(onModel.halves)}`)));
  // The device's name stands just above its model.
  assert.ok(Math.abs(onModel.label.x - (onModel.box.left + onModel.box.right) / 2) <= 2, JSON.stringify(onModel));
  assert.ok(Math.abs(onModel.label.bottom - onModel.box.top) <= 2, JSON.stringify(onModel));
  assert.deepStrictEqual(await onScreen(page), [['Turtle', 'Demo tablet'], ['Fish', 'Demo tablet']]);
  // A model the theme lacks: the drawing walks as a flat picture.
  assert.strictEqual((await lookAtActor(page, fishPath)).mode, 'picture');
  await page.screenshot({ path: SCREENSHOT });
  t.diagnostic(`screenshot: ${SCREENSHOT}`);

  // Moderation: the drawing leaves the screen and is no longer served.
  assert.strictEqual((await admin(srv.base, 'POST', '/drawings/hide', { drawing: turtle.url })).status, 200);
  await page.waitForFunction((path) => !document.querySelector(`[data-image-path="${path}"]`), turtlePath);
  assert.deepStrictEqual(await onScreen(page), [['Fish', 'Demo tablet']]);
  assert.strictEqual((await fetch(turtle.url)).status, 404);
  assert.strictEqual((await admin(srv.base, 'POST', '/drawings/hide', { drawing: turtle.url })).status, 404);
});

test('without WebGL the big screen shows each drawing as a flat picture', { skip: !executablePath && 'chromium is not installed' }, async (t) => {
  const srv = await startServer({ themesDir: modelThemes(tempDir(), ['turtle']) });
  t.after(() => srv.close());
  const context = await launchBrowser(t, ['--disable-3d-apis']);
  const page = await context.newPage();
  await page.goto(`${srv.base}/tv?delay=0#key=${srv.demo.screenKey}`);
  await page.waitForSelector('#status.connected');
  const handOver = await sendingDevice(srv);
  const { url, Time } = await handOver('Turtle', 'turtle.jpg');
  assert.strictEqual(Time, 0);
  await page.waitForFunction(() => document.querySelector('#stage img') && document.querySelector('#stage img').naturalWidth === 512);
  assert.deepStrictEqual(await page.$eval('#stage figure', (card) => [card.dataset.mode, new URL(card.querySelector('img').src).pathname]),
    ['picture', new URL(url).pathname]);
  assert.deepStrictEqual(await onScreen(page), [['Turtle', 'Demo tablet']]);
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
