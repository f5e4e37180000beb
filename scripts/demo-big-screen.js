#!/usr/bin/env node
'use strict';

// The room's big screen for the demo: Debian's chromium, headless, on the
// devserver's /tv page. Prints "big screen ready" once the page has joined
// the room. When the first drawing is well on screen it saves a screenshot
// (OUT/big-screen.png) and the drawing as the page downloaded it
// (OUT/received.jpg), and prints "big screen saved MODEL". It goes on
// answering hand-overs until it is stopped (SIGTERM).
//
//   PAGELIFT_BIG_SCREEN_URL=<the devserver's big-screen address> node scripts/demo-big-screen.js OUT
//
// The address carries the screen key, so it comes from the environment
// rather than the process list.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { chromium } = require(path.join(__dirname, '..', 'devserver', 'node_modules', 'playwright-core'));

// How long a drawing takes to walk across, and how long the page waits
// before it answers, so that the app's sending dialog shows for a moment.
const SHOW_SECONDS = 12;
const ANSWER_DELAY_MS = 1000;
// How far across the screen the drawing's middle is in the screenshot.
const SHOT_AT = 0.3;

function chromiumPath() {
  return execFileSync('which', ['chromium'], { encoding: 'utf8' }).trim();
}

async function main() {
  const out = process.argv[2];
  const address = new URL(process.env.PAGELIFT_BIG_SCREEN_URL);
  address.searchParams.set('delay', String(ANSWER_DELAY_MS));
  address.searchParams.set('show', String(SHOW_SECONDS));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pagelift-big-screen-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    chromiumSandbox: process.getuid() !== 0,
    viewport: { width: 1600, height: 900 },
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const stop = async () => {
    await context.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
    process.exit(0);
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);

  const page = await context.newPage();
  const received = page.waitForResponse((response) => new URL(response.url()).pathname.startsWith('/uploads/'), { timeout: 0 });
  await page.goto(address.toString());
  await page.waitForSelector('#status.connected');
  console.log('big screen ready');

  const drawing = await received;
  fs.writeFileSync(path.join(out, 'received.jpg'), await drawing.body());
  const imagePath = new URL(drawing.url()).pathname;
  await page.waitForFunction(([where, at]) => {
    const actor = window.bigScreen.snapshot().find((a) => a.imagePath === where);
    return actor && actor.box.middle.x > window.innerWidth * at;
  }, [imagePath, SHOT_AT], { timeout: SHOW_SECONDS * 1000 });
  await page.screenshot({ path: path.join(out, 'big-screen.png') });
  const model = await page.$eval(`#stage [data-image-path="${imagePath}"]`, (node) => node.dataset.model);
  console.log(`big screen saved ${model}`);
}

main().catch((error) => {
  console.error(`big screen: ${error.message}`);
  process.exit(1);
});
