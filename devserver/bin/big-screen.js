#!/usr/bin/env node
'use strict';

// A big screen without a browser, for the demo and the app's end-to-end
// tests: joins a room, answers every hand-over like the /tv page does, and
// reports on stdout.
//   node bin/big-screen.js --url http://127.0.0.1:PORT --room PACK_ID [--delay MS] [--time SECONDS] [--save DIR]
// Lines: "big screen in room <room>" once joined (again after a reconnection),
// then "big screen received <model> from <device name> <url>" per hand-over.
// With --save, each texture is stored in DIR as <n>-<model>.jpg.
const fs = require('node:fs');
const path = require('node:path');
const { io } = require('socket.io-client');

function parse(argv) {
  const options = { delay: '500', time: '0' };
  for (let i = 0; i < argv.length; i += 2) options[argv[i].replace(/^--/, '')] = argv[i + 1];
  if (!options.url || !options.room) throw new Error('usage: big-screen.js --url URL --room PACK_ID [--delay MS] [--time SECONDS] [--save DIR]');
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
  const socket = io(options.url, { path: '/socket.io/', transports: ['websocket'], auth: { role: 'tv' } });
  let count = 0;
  // The first "NotifyRoom" after a join is the server's answer to it.
  let joining = false;

  socket.on('connect', () => {
    joining = true;
    socket.emit('JoinRoom', JSON.stringify({ roomName: options.room, deviceName: 'TV Application' }));
  });
  socket.on('NotifyRoom', () => {
    if (joining) process.stdout.write(`big screen in room ${options.room}\n`);
    joining = false;
  });
  socket.on('SetTexture', async (text) => {
    const handOver = JSON.parse(text);
    count += 1;
    process.stdout.write(`big screen received ${handOver.fileName} from ${handOver.DeviceName} ${handOver.base64}\n`);
    if (options.save) await save(options.save, count, handOver).catch((err) => process.stderr.write(`big screen: ${err.message}\n`));
    setTimeout(() => {
      socket.emit('ResponseReceiveTexture', JSON.stringify({ ToDeviceId: handOver.DeviceId, Time: time, roomName: options.room }));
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
