// A hand-written Engine.IO server for what a real socket.io server will not
// do: deliver its bytes in random small chunks (WebSocket frames split across
// reads, polling bodies in many HTTP chunks), speak revision 3 while ignoring
// the revision asked for (as socket.io 2.x does), and send broken frames.
// Prints "listening on <port>", and "client ping" / "client pong" for each
// heartbeat packet the client sends.
//
//   --eio 3|4         framing and heartbeat direction of the server
//   --bad <kind>      on the first connection only: utf8 | truncated | stray-binary
//   --seed <n>        seeds the chunk sizes, so that a failing run can be repeated
//   --binary-bodies   revision 3 polling bodies that hold binary go out in the
//                     binary (XHR2) form, as a 2.x server sends them to a client
//                     that did not ask for base64
//   --big-event       the script is one event "big" with a text of 900 000
//                     characters, then "done"
//   --pace <ms>       bytes go out in pieces of 16 KiB, one every <ms>, instead
//                     of random small pieces as fast as the event loop turns
//   --heartbeat <ms>  pingInterval and pingTimeout (1000 each by default)
// On "40" the server answers the namespace connect and sends the script: events
// "n" with 0, 1, 2, ... and texts of many sizes and scripts, and every fifth a
// binary event "bin"; then "done".
const http = require('http');
const crypto = require('crypto');

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at >= 0 ? process.argv[at + 1] : fallback;
}
const eio = Number(option('--eio', 4));
let bad = option('--bad', '');
const binaryBodies = process.argv.includes('--binary-bodies');
const bigEvent = process.argv.includes('--big-event');
const pace = Number(option('--pace', 0));
const heartbeat = Number(option('--heartbeat', 1000));
// Only revision 4 servers name maxPayload.
const handshake = JSON.stringify({
  sid: 'raw', upgrades: [], pingInterval: heartbeat, pingTimeout: heartbeat, ...(eio === 4 ? { maxPayload: 1000000 } : {}),
});
const texts = ['a', 'Tiếng Việt', '€😀€', 'x'.repeat(130), 'y'.repeat(70000), '\u0000\u001f"\\'];

// The scripted Engine.IO packets: strings are text packets, Buffers binary.
function script() {
  if (bigEvent) return ['42' + JSON.stringify(['big', 'z'.repeat(900000)]), '42["done"]'];
  const packets = [];
  for (let i = 0; i < 60; i++) {
    if (i % 5 === 4) {
      packets.push('451-["bin",' + i + ',{"_placeholder":true,"num":0}]');
      packets.push(Buffer.from([i, 0, 255, 10]));
    } else {
      packets.push('42' + JSON.stringify(['n', i, texts[i % texts.length]]));
    }
    if (i % 20 === 10) packets.push(eio === 4 ? '2' : '6');
  }
  packets.push('42["done"]');
  return packets;
}

// mulberry32: small, and the same sequence for the same seed on every Node.
let state = Number(option('--seed', 1)) >>> 0;
function next32() {
  state = (state + 0x6d2b79f5) >>> 0;
  let t = state;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return (t ^ (t >>> 14)) >>> 0;
}
const random = (n) => 1 + (next32() % n);

// Writes `bytes` in pieces of 1 to 64 bytes, each on a later turn of the event
// loop, so that the client reads partial frames and bodies.
function writeChunked(write, bytes, done) {
  let at = 0;
  const next = () => {
    if (at >= bytes.length) return done && done();
    const end = Math.min(bytes.length, at + (pace ? 16384 : random(64)));
    write(bytes.subarray(at, end));
    at = end;
    if (pace) setTimeout(next, pace);
    else setImmediate(next);
  };
  next();
}

// WebSocket framing, server side: unmasked frames out, masked frames in.
function frame(opcode, payload) {
  const length = payload.length;
  let header;
  if (length < 126) header = Buffer.from([0x80 | opcode, length]);
  else if (length < 65536) { header = Buffer.alloc(4); header[0] = 0x80 | opcode; header[1] = 126; header.writeUInt16BE(length, 2); }
  else { header = Buffer.alloc(10); header[0] = 0x80 | opcode; header[1] = 127; header.writeBigUInt64BE(BigInt(length), 2); }
  return Buffer.concat([header, payload]);
}
const textFrame = (s) => frame(1, Buffer.from(s, 'utf8'));
const binaryFrame = (b) => frame(2, eio === 4 ? b : Buffer.concat([Buffer.from([4]), b]));

function readFrames(state, chunk, onText) {
  state.buffer = Buffer.concat([state.buffer, chunk]);
  for (;;) {
    const b = state.buffer;
    if (b.length < 2) return;
    let length = b[1] & 0x7f;
    let at = 2;
    if (length === 126) { if (b.length < 4) return; length = b.readUInt16BE(2); at = 4; }
    else if (length === 127) { if (b.length < 10) return; length = Number(b.readBigUInt64BE(2)); at = 10; }
    if (b.length < at + 4 + length) return;
    const mask = b.subarray(at, at + 4);
    const payload = Buffer.from(b.subarray(at + 4, at + 4 + length));
    for (let i = 0; i < payload.length; i++) payload[i] ^= mask[i % 4];
    state.buffer = b.subarray(at + 4 + length);
    if ((b[0] & 0x0f) === 1) onText(payload.toString('utf8'));
    if ((b[0] & 0x0f) === 8) return;
  }
}

// What the client sent; returns the packets to answer with.
function answer(packet) {
  if (packet === '40') return eio === 4 ? ['40{"sid":"nsp-sid"}', ...script()] : [];
  if (packet === '2') { console.log('client ping'); return eio === 3 ? ['3'] : []; }
  if (packet === '3') { console.log('client pong'); return []; }
  return [];
}

// One chunked write after another, so that frames never interleave.
function chunkedWriter(socket) {
  const pending = [];
  let busy = false;
  const pump = () => {
    if (busy || pending.length === 0) return;
    busy = true;
    writeChunked((b) => socket.writable && socket.write(b), pending.shift(), () => { busy = false; pump(); });
  };
  return (bytes) => { pending.push(bytes); pump(); };
}

function onWebSocket(socket) {
  socket.setNoDelay(true);
  const write = chunkedWriter(socket);
  const state = { buffer: Buffer.alloc(0) };
  const out = [textFrame('0' + handshake)];
  // A socket.io 2.x server joins the root namespace by itself.
  if (eio === 3) out.push(textFrame('40'), ...script().map((p) => (typeof p === 'string' ? textFrame(p) : binaryFrame(p))));
  const kind = bad;
  bad = '';
  const send = (packets) => {
    if (packets.length) write(Buffer.concat(packets.map((p) => (typeof p === 'string' ? textFrame(p) : binaryFrame(p)))));
  };
  socket.on('data', (chunk) => readFrames(state, chunk, (text) => {
    if (text === '40' && kind) return sendBad(write, socket, kind);
    send(answer(text));
  }));
  socket.on('error', () => {});
  write(Buffer.concat(out));
  if (eio === 4) {
    const ping = setInterval(() => write(textFrame('2')), 300);
    socket.on('close', () => clearInterval(ping));
  }
}

function sendBad(write, socket, kind) {
  write(textFrame('40{"sid":"nsp-sid"}'));
  if (kind === 'utf8') write(frame(1, Buffer.from([0x34, 0x32, 0x5b, 0x22, 0xff, 0x22, 0x5d])));
  if (kind === 'stray-binary') write(binaryFrame(Buffer.from([1, 2, 3])));
  if (kind === 'truncated') {
    write(textFrame('42["n",0,"' + 'z'.repeat(300) + '"]').subarray(0, 40));
    setTimeout(() => socket.destroy(), 300);
  }
}

// Long-polling: one held GET at a time, answered as soon as there is
// something to send (or with a ping, in revision 4).
const polling = { queue: [], held: null };

function encodePayload(packets) {
  const text = packets.map((p) => (typeof p === 'string' ? p : (eio === 4 ? 'b' : 'b4') + p.toString('base64')));
  return eio === 4 ? text.join('\x1e') : text.map((p) => p.length + ':' + p).join('');
}

// Per packet: 0 (text) or 1 (binary), the length one byte per decimal digit,
// 255, then the packet (binary: the message type byte 4 first).
function encodeBinaryPayload(packets) {
  return Buffer.concat(packets.map((p) => {
    const bytes = typeof p === 'string' ? Buffer.from(p, 'utf8') : Buffer.concat([Buffer.from([4]), p]);
    const digits = String(bytes.length).split('').map(Number);
    return Buffer.concat([Buffer.from([typeof p === 'string' ? 0 : 1, ...digits, 255]), bytes]);
  }));
}

function decodePayload(body) {
  if (eio === 4) return body.split('\x1e');
  const packets = [];
  while (body.length) {
    const colon = body.indexOf(':');
    const length = Number(body.slice(0, colon));
    packets.push(body.substr(colon + 1, length));
    body = body.slice(colon + 1 + length);
  }
  return packets;
}

function flush() {
  if (!polling.held || polling.queue.length === 0) return;
  const res = polling.held;
  polling.held = null;
  const packets = polling.queue.splice(0);
  const binary = binaryBodies && eio === 3 && packets.some((p) => typeof p !== 'string');
  const body = binary ? encodeBinaryPayload(packets) : Buffer.from(encodePayload(packets), 'utf8');
  res.writeHead(200, { 'Content-Type': binary ? 'application/octet-stream' : 'text/plain; charset=UTF-8' });
  writeChunked((b) => res.write(b), body, () => res.end());
}

function onPolling(req, res, url) {
  if (req.method === 'POST') {
    let body = '';
    req.setEncoding('utf8');
    req.on('data', (c) => (body += c));
    req.on('end', () => {
      for (const packet of decodePayload(body)) polling.queue.push(...answer(packet));
      res.writeHead(200, { 'Content-Type': 'text/html' });
      res.end('ok');
      flush();
    });
    return;
  }
  if (!url.searchParams.get('sid')) {
    polling.queue = ['0' + handshake];
    if (eio === 3) polling.queue.push('40', ...script());
  }
  polling.held = res;
  if (eio === 4) setTimeout(() => { if (polling.held === res) { polling.queue.push('2'); flush(); } }, 250);
  flush();
}

const server = http.createServer((req, res) => {
  const url = new URL(req.url, 'http://localhost');
  if (url.searchParams.get('transport') === 'polling') return onPolling(req, res, url);
  res.writeHead(400);
  res.end();
});
server.on('upgrade', (req, socket) => {
  const key = req.headers['sec-websocket-key'];
  const accept = crypto.createHash('sha1').update(key + '258EAFA5-E914-47DA-95CA-C5AB0DC85B11').digest('base64');
  socket.write('HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ' + accept + '\r\n\r\n');
  onWebSocket(socket);
});
server.listen(0, '127.0.0.1', () => console.log(`listening on ${server.address().port}`));
process.on('SIGTERM', () => process.exit(0));
