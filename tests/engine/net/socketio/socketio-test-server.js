// A bare socket.io server for the client's tests and benchmark, on a loopback
// port of its own. Prints "listening on <port>" whenever it (re)starts.
//
//   --ping-interval ms, --ping-timeout ms   heartbeat (short in tests)
//   --transports polling|websocket|both     what the server accepts
//   --eio3                                  also accept Engine.IO 3 clients
//   --max-payload bytes                     the server's maxHttpBufferSize
//   --tls key.pem cert.pem                  https and wss instead of http and ws
//   --v2                                    a socket.io 2.x server (Engine.IO 3) instead
//   --log-args                              "event <name> <JSON of the arguments>" per event
//                                           instead of the name alone
//   --quiet                                 only the "listening on" line (the benchmark: nobody
//                                           reads the rest, and a line per event costs the server)
//
// What a connected client may ask of it, by event:
//   "echo" ...args            answered with "echo" ...args
//   "join" room               joins the room, answered with "joined" room
//   "broadcast" room ...args  "room" ...args to everyone in the room
//   "kick"                    the server disconnects this client
//   "raw" type data           an Engine.IO packet of that type, sent as is
//   "big" n                   answered with "big" and a string of n characters
//   "headers"                 answered with "headers" and the handshake's headers
//   "restart" ms              all clients dropped, listening again after ms
//   "count"                   answered with "count" and the number of live sockets
//   "binary"                  answered with "binary" and the bytes 01 02 03 ff
// Every client is greeted with "welcome" on connection.
// SIGUSR1 restarts it too; SIGSTOP (from the test) makes it stop answering.
const path = require('path');
const fs = require('fs');
const http = require('http');
const https = require('https');
const modules = path.join(__dirname, '../../../../devserver/node_modules');
const v2 = process.argv.includes('--v2');

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at >= 0 ? process.argv[at + 1] : fallback;
}

const settings = {
  pingInterval: Number(option('--ping-interval', 25000)),
  pingTimeout: Number(option('--ping-timeout', 20000)),
  maxHttpBufferSize: Number(option('--max-payload', 1e6)),
  allowEIO3: process.argv.includes('--eio3'),
  transports: { polling: ['polling'], websocket: ['websocket'], both: ['polling', 'websocket'] }[option('--transports', 'both')],
};

const logArgs = process.argv.includes('--log-args');
const quiet = process.argv.includes('--quiet');
const log = quiet ? () => {} : (line) => console.log(line);
let port = 0;
let server = null;
let io = null;

const tlsAt = process.argv.indexOf('--tls');
const tls = tlsAt >= 0 ? { key: fs.readFileSync(process.argv[tlsAt + 1]), cert: fs.readFileSync(process.argv[tlsAt + 2]) } : null;

let live = 0;

function start() {
  server = tls ? https.createServer(tls) : http.createServer();
  io = v2 ? require(path.join(modules, 'socket.io-v2'))(server, settings) : new (require(path.join(modules, 'socket.io')).Server)(server, settings);
  io.on('connection', (socket) => {
    live += 1;
    log(`connected ${socket.id} eio${socket.conn.protocol || 3} ${socket.conn.transport.name}`);
    socket.emit('welcome');
    socket.on('count', () => socket.emit('count', live));
    socket.on('binary', () => socket.emit('binary', Buffer.from([1, 2, 3, 255])));
    socket.conn.on('upgrade', (transport) => log(`upgraded ${socket.id} ${transport.name}`));
    socket.on('echo', (...args) => socket.emit('echo', ...args));
    socket.on('join', (room) => { socket.join(room); socket.emit('joined', room); });
    socket.on('broadcast', (room, ...args) => io.to(room).emit('room', ...args));
    socket.on('kick', () => socket.disconnect(true));
    socket.on('raw', (type, data) => socket.conn.sendPacket(type, data));
    socket.on('big', (n) => socket.emit('big', 'x'.repeat(n)));
    socket.on('headers', () => socket.emit('headers', socket.handshake.headers));
    socket.on('restart', (ms) => restart(ms));
    if (socket.onAny && !quiet) socket.onAny((event, ...args) => log(logArgs ? `event ${event} ${JSON.stringify(args)}` : `event ${event}`));
    socket.on('disconnect', (reason) => {
      live -= 1;
      log(`disconnected ${socket.id} ${reason}`);
    });
  });
  server.listen(port, '127.0.0.1', () => {
    port = server.address().port;
    console.log(`listening on ${port}`);
  });
}

function restart(ms) {
  io.close(() => setTimeout(start, ms || 0));
  if (v2) Object.values(io.sockets.sockets).forEach((socket) => socket.disconnect(true));
  else io.disconnectSockets(true);
}

process.on('SIGUSR1', () => restart(300));
process.on('SIGTERM', () => process.exit(0));
start();
