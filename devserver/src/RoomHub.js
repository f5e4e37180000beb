'use strict';

const { Server } = require('socket.io');
const { UPLOAD_NAME } = require('./fileRoutes');

// The Socket.IO side: every device of a pack and the pack's big screens share
// the room named by the pack id. Devices send their payloads as strings that
// hold JSON; the answers they read as strings go out the same way, the
// operator's commands as plain objects.
//
// The app's socket carries no credentials, so the hub checks what it can: a
// room must be a known pack, a sender must have joined the room it speaks to,
// a hand-over must name a device of that pack and one of this server's
// uploads, and only big screens may answer a hand-over.

const TV_ROLE = 'tv';

function parsePayload(arg) {
  if (arg && typeof arg === 'object') return arg;
  if (typeof arg !== 'string') return null;
  try {
    const value = JSON.parse(arg);
    return value && typeof value === 'object' && !Array.isArray(value) ? value : null;
  } catch {
    return null;
  }
}

function tvRoom(room) {
  return `${TV_ROLE}:${room}`;
}

// The path of an upload of this server named by a URL, or null.
function uploadPath(url) {
  try {
    const { pathname } = new URL(url);
    const name = pathname.replace(/^\/uploads\//, '');
    return pathname === `/uploads/${name}` && UPLOAD_NAME.test(name) ? name : null;
  } catch {
    return null;
  }
}

class RoomHub {
  constructor({ store, log = (line) => process.stderr.write(`${line}\n`) }) {
    this.store = store;
    this.log = log;
    this.io = null;
  }

  attach(httpServer) {
    this.io = new Server(httpServer, { path: '/socket.io/', allowEIO3: true });
    this.io.on('connection', (socket) => this.onConnection(socket));
  }

  close() {
    if (this.io) this.io.close();
  }

  emitToPack(packId, event, payload) {
    if (this.io) this.io.to(packId).emit(event, payload);
  }

  onConnection(socket) {
    // A big screen says so in its handshake: auth {role: "tv"}, or the query
    // role=tv for clients that cannot send auth data.
    const isTv = (socket.handshake.auth || {}).role === TV_ROLE || socket.handshake.query.role === TV_ROLE;
    // A payload that breaks a handler costs that event only, never the server.
    const on = (event, handler) => socket.on(event, (arg) => {
      const payload = parsePayload(arg);
      if (!payload) {
        this.log(`socket: ${event} without a JSON object payload`);
        return;
      }
      try {
        handler(payload);
      } catch (err) {
        this.log(`socket: ${event} failed: ${err.message}`);
      }
    });
    on('JoinRoom', (p) => this.join(socket, p, isTv));
    on('LeaveRoom', (p) => this.leave(socket, p));
    on('NotifyChangeTheme', (p) => this.notifyChangeTheme(socket, p));
    on('SetTexture', (p) => this.setTexture(socket, p));
    on('ResponseReceiveTexture', (p) => (isTv ? this.answerTexture(socket, p) : this.log('socket: only a big screen answers a hand-over')));
  }

  // The room hears of each newcomer ("NotifyRoom"), which also tells the
  // newcomer that it is in.
  join(socket, { roomName, deviceName }, isTv) {
    if (typeof roomName !== 'string' || !this.store.pack(roomName)) {
      this.log(`socket: JoinRoom for an unknown room ${JSON.stringify(roomName)}`);
      return;
    }
    socket.join(roomName);
    if (isTv) socket.join(tvRoom(roomName));
    this.io.to(roomName).emit('NotifyRoom', JSON.stringify({ roomName, deviceName: deviceName ?? null }));
  }

  leave(socket, { roomName }) {
    if (typeof roomName !== 'string') return;
    socket.leave(roomName);
    socket.leave(tvRoom(roomName));
  }

  inRoom(socket, event, roomName) {
    const member = typeof roomName === 'string' && socket.rooms.has(roomName);
    if (!member) this.log(`socket: ${event} for a room the sender has not joined`);
    return member;
  }

  notifyChangeTheme(socket, { roomName, DeviceId }) {
    if (!this.inRoom(socket, 'NotifyChangeTheme', roomName)) return;
    this.io.to(roomName).emit('GetNotifyChangeTheme', JSON.stringify({ roomName, DeviceId: DeviceId ?? null }));
  }

  setTexture(socket, payload) {
    const { roomName, DeviceId } = payload;
    if (!this.inRoom(socket, 'SetTexture', roomName)) return;
    const device = typeof DeviceId === 'string' ? this.store.device(DeviceId) : null;
    const upload = uploadPath(payload.base64);
    if (!device || device.packId !== roomName) {
      this.log('socket: SetTexture from a device outside the room');
    } else if (!upload || !this.store.upload(upload)) {
      this.log('socket: SetTexture without an upload of this server');
    } else {
      const forwarded = {
        base64: payload.base64,
        fileName: payload.fileName ?? null,
        DeviceId,
        DeviceName: payload.DeviceName ?? device.name,
        roomName,
        imagePath: `/uploads/${upload}`,
      };
      this.io.to(tvRoom(roomName)).emit('SetTexture', JSON.stringify(forwarded));
    }
  }

  answerTexture(socket, { ToDeviceId, Time }) {
    const time = Number.parseInt(Time, 10);
    if (typeof ToDeviceId !== 'string' || !Number.isFinite(time)) {
      this.log('socket: ResponseReceiveTexture needs "ToDeviceId" and a whole "Time"');
      return;
    }
    const device = this.store.device(ToDeviceId);
    if (!device || !socket.rooms.has(device.packId)) {
      this.log('socket: ResponseReceiveTexture for a device outside the big screen\'s rooms');
      return;
    }
    this.io.to(device.packId).emit('ResponseReceiveTexture', JSON.stringify({ ToDeviceId, Time: time }));
  }
}

module.exports = { RoomHub, parsePayload };
