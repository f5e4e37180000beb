#!/usr/bin/env node
'use strict';

// A big screen without a browser, for the demo and the app's end-to-end
// tests: joins the room of its screen key, answers every hand-over like the
// /tv page does, and reports on stdout.
//   node bin/big-screen.js --url http://127.0.0.1:PORT --key SCREEN_KEY [--delay MS] [--time SECONDS] [--save DIR]
// The key may come from PAGELIFT_SCREEN_KEY instead (it then stays out of the
// process list).
// Lines: "big screen in room <room>" once joined (again after a reconnection),
// then "big screen received <model> from <device name> <url>" per hand-over.
// With --save, each texture is stored in DIR as <n>-<model>.jpg.
const fs = require('node:fs');
const path = require('node:path');
const { io } = require('socket.io-client');

function parse(argv) {
  const options = { delay: '500', time: '0', key: process.env.PAGELIFT_SCREEN_KEY };
  for (let i = 0; i < argv.length; i += 2) options[argv[i].replace(/^--/, '')] = argv[i + 1];
  if (!options.url || !options.key) throw new Error('usage: big-screen.js --url URL --key SCREEN_KEY [--delay MS] [--time SECONDS] [--save DIR]');
  return options;
}

async function save(dir, count, handOver) {
  const res = await fetch(handOver.base64);
  const model = String(handOver.fileName || 'texture').replace(/[^A-Za-z0-9_-]/g, '_');
  fs.writeFileSync(path.join(dir, `${count}-${model}.jpg`), Buffer.from(await res.arrayBuffer()));
}

function main() {
  const options = parse(process.argv.slice(2));
  const delayMs = Number(options.delay);
  const time = Number.parseInt(options.time, 10);
  if (options.save) fs.mkdirSync(options.save, { recursive: true });
  const socket = io(options.url, { path: '/socket.io/', transports: ['websocket'], auth: { screenKey: options.key } });
  let count = 0;
  let room = null;
  // The first "NotifyRoom" after a join is the server's answer to it and
  // names the room of the key.
  let joining = false;

  socket.on('connect', () => {
    joining = true;
    socket.emit('JoinRoom', JSON.stringify({ roomName: null, deviceName: 'TV Application' }));
  });
  // A refused key is final; a server that is away is tried again by the client.
  socket.on('connect_error', (err) => {
    process.stderr.write(`big screen: ${err.message}\n`);
    if (!socket.active) process.exit(1);
  });
  socket.on('NotifyRoom', (text) => {
    if (joining) {
      room = JSON.parse(text).roomName;
      process.stdout.write(`big screen in room ${room}\n`);
    }
    joining = false;
  });
  socket.on('SetTexture', async (text) => {
    const handOver = JSON.parse(text);
    count += 1;
    process.stdout.write(`big screen received ${handOver.fileName} from ${handOver.DeviceName} ${handOver.base64}\n`);
    if (options.save) await save(options.save, count, handOver).catch((err) => process.stderr.write(`big screen: ${err.message}\n`));
    setTimeout(() => {
      socket.emit('ResponseReceiveTexture', JSON.stringify({ ToDeviceId: handOver.DeviceId, Time: time, roomName: room }));
    }, delayMs);
  });
  const stop = () => {
    socket.close();
    process.exit(0);
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
}

main();
