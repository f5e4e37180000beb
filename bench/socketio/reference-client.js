// The reference Node client (socket.io-client) in the same round trips as the
// C++ benchmark: sequential emit/echo pairs after a warm-up, then a burst,
// each emit carrying the payload text given.
//   node reference-client.js <url> <count> <warm-up count> <payload> [--v2]
// Prints "sequential <events/s> <median us>" and "burst <events/s>". With
// --v2 it is the socket.io-client of the 2.x generation, for a 2.x server.
const path = require('path');

const modules = path.join(__dirname, '../../devserver/node_modules');
const io = process.argv.includes('--v2') ? require(path.join(modules, 'socket.io-client-v2')) : require(path.join(modules, 'socket.io-client')).io;

const [url, countText, warmUpText, payload] = process.argv.slice(2);
const count = Number(countText);
const warmUp = Number(warmUpText);
// The JS client reads a URL's path as a namespace: the path goes in its option.
const parsed = new URL(url);
const socket = io(parsed.origin, { path: parsed.pathname, reconnection: false });
socket.on('connect_error', (error) => { console.error(`connect error: ${error.message}`); process.exit(1); });

function sequential(n) {
  return new Promise((resolve) => {
    const latencies = [];
    let sent = 0;
    const start = process.hrtime.bigint();
    let at = start;
    const next = () => {
      if (sent === n) {
        socket.off('echo', onEcho);
        const seconds = Number(process.hrtime.bigint() - start) / 1e9;
        latencies.sort((a, b) => a - b);
        resolve({ rate: n / seconds, median: latencies[Math.floor(n / 2)] });
        return;
      }
      sent++;
      at = process.hrtime.bigint();
      socket.emit('echo', payload);
    };
    const onEcho = () => {
      latencies.push(Number(process.hrtime.bigint() - at) / 1e3);
      next();
    };
    socket.on('echo', onEcho);
    next();
  });
}

function burst(n) {
  return new Promise((resolve) => {
    let received = 0;
    const start = process.hrtime.bigint();
    const onEcho = () => {
      if (++received === n) {
        socket.off('echo', onEcho);
        resolve({ rate: n / (Number(process.hrtime.bigint() - start) / 1e9) });
      }
    };
    socket.on('echo', onEcho);
    for (let i = 0; i < n; i++) socket.emit('echo', payload);
  });
}

socket.on('connect', () => {
  const run = async () => {
    if (socket.io.engine.transport.name !== 'websocket')
      await new Promise((resolve) => socket.io.engine.once('upgrade', resolve));
    await sequential(warmUp);
    const s = await sequential(count);
    console.log(`sequential ${s.rate.toFixed(0)} ${s.median.toFixed(1)}`);
    const b = await burst(count);
    console.log(`burst ${b.rate.toFixed(0)}`);
    socket.close();
    process.exit(0);
  };
  run();
});
