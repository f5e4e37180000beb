'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { io } = require('socket.io-client');
const { createDevServer } = require('../src/app');

const ADMIN_KEY = 'test-admin-key';

// Folders made for a test file go when its process ends.
const madeDirs = [];
process.on('exit', () => {
  for (const dir of madeDirs) fs.rmSync(dir, { recursive: true, force: true });
});

function tempDir() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'devserver-test-'));
  madeDirs.push(dir);
  return dir;
}

// A devserver on a free loopback port with a fresh data folder; its log lines
// are collected in `logs` instead of being printed.
async function startServer(options = {}) {
  const dataDir = options.dataDir || tempDir();
  const logs = [];
  const { server, parts } = createDevServer({ dataDir, adminKey: ADMIN_KEY, log: (line) => logs.push(line), ...options });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  const sockets = [];
  return {
    base,
    parts,
    dataDir,
    logs,
    demo: parts.demoDevice,
    connect: (opts) => {
      const socket = connectSocket(base, opts);
      sockets.push(socket);
      return socket;
    },
    close: () => new Promise((resolve) => {
      for (const socket of sockets) socket.close();
      server.closeAllConnections();
      parts.rooms.io.close(() => resolve());
    }),
  };
}

async function call(base, route, { fields, token, body, method = 'POST', headers = {} } = {}) {
  const init = { method, headers: { ...headers } };
  if (token) init.headers.Authorization = `Bearer ${token}`;
  if (fields) init.body = new URLSearchParams(fields);
  if (body) init.body = body;
  const res = await fetch(`${base}${route}`, init);
  const text = await res.text();
  let json = null;
  try {
    json = JSON.parse(text);
  } catch {
    json = null;
  }
  return { status: res.status, headers: res.headers, text, json };
}

function admin(base, method, route, body) {
  return call(base, `/admin${route}`, {
    method,
    headers: { 'X-Admin-Key': ADMIN_KEY, 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
}

async function login(base, code) {
  const res = await call(base, '/api/auth/logindevice', { fields: { code, deviceType: '1' } });
  if (res.status !== 200) throw new Error(`login failed: ${res.text}`);
  return res.json.data.device;
}

// A new account with one device in a pack of its own, owning the given themes.
async function newDevice(base, { themes = [1], name = 'Tablet' } = {}) {
  const account = (await admin(base, 'POST', '/accounts', { name: 'Venue' })).json;
  for (const theme of themes) await admin(base, 'POST', `/accounts/${account.accountId}/themes`, { theme });
  const device = (await admin(base, 'POST', '/devices', { accountId: account.accountId, name })).json;
  const { token } = await login(base, device.loginCode);
  return { account, device, token };
}

// A device socket proves itself with its token in the handshake header, as
// the app does; a big screen with its screen key (handshake auth, as the
// /tv page does).
function connectSocket(base, { token, screenKey, transports = ['websocket'] } = {}) {
  return io(base, {
    path: '/socket.io/',
    transports,
    extraHeaders: token ? { Authorization: `Bearer ${token}` } : {},
    auth: screenKey ? { screenKey } : {},
    reconnection: false,
  });
}

// A new screen key for a big screen of the pack.
async function screenKey(base, packId) {
  return (await admin(base, 'POST', `/packs/${encodeURIComponent(packId)}/screen-keys`, {})).json.screenKey;
}

function nextEvent(socket, event, timeoutMs = 2000) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no ${event} within ${timeoutMs} ms`)), timeoutMs);
    socket.once(event, (arg) => {
      clearTimeout(timer);
      resolve(arg);
    });
  });
}

// Resolves when no such event came within the wait.
function noEvent(socket, event, waitMs = 300) {
  return new Promise((resolve, reject) => {
    const handler = (arg) => reject(new Error(`unexpected ${event}: ${JSON.stringify(arg)}`));
    socket.once(event, handler);
    setTimeout(() => {
      socket.off(event, handler);
      resolve();
    }, waitMs);
  });
}

// Joins the socket's room and resolves with the server's answer.
async function joined(socket) {
  if (!socket.connected) await nextEvent(socket, 'connect');
  const notice = nextEvent(socket, 'NotifyRoom');
  socket.emit('JoinRoom', JSON.stringify({ roomName: 'ignored', deviceName: 'ignored' }));
  return JSON.parse(await notice);
}

// A real JPEG: the server reads the header up to the start of scan.
const JPEG = fs.readFileSync(path.join(__dirname, 'fixtures', 'turtle.jpg'));

async function upload(base, token, bytes = JPEG) {
  const form = new FormData();
  form.append('', new Blob([bytes], { type: 'application/octet-stream' }), '.dat');
  return call(base, '/api/file/geturl', { token, body: form });
}

module.exports = {
  ADMIN_KEY, JPEG, tempDir, startServer, call, admin, login, newDevice, connectSocket, screenKey, nextEvent, noEvent, joined, upload,
};
