'use strict';

const { Server } = require('socket.io');
const { UPLOAD_NAME } = require('./fileRoutes');
const { RateLimiter } = require('./RateLimiter');
const { cut } = require('./logLine');

// The Socket.IO side: every device of a pack and the pack's big screens share
// the room named by the pack id. Devices send their payloads as strings that
// hold JSON; the answers they read as strings go out the same way, the
// operator's commands as plain objects.
//
// A socket speaks for what proved itself in its handshake: a device by its
// token (header "Authorization: Bearer <token>", or auth {token}), a big
// screen by a screen key that the operator issued for its pack (header
// "X-Screen-Key", or auth {screenKey}). The room, "DeviceId" and "DeviceName"
// of what it sends come from that binding, never from the payload; both are
// looked up again at every event, so a logout or a new screen key takes
// effect at once. A socket without either may connect (the app connects
// before it has logged in) but is heard by no room.

const TV_ROLE = 'tv';
// One event's payload and the whole of one Engine.IO message.
const PAYLOAD_MAX = 4 * 1024;
const BUFFER_MAX = 16 * 1024;
const FILE_NAME_MAX = 128;
const TIME_MAX = 3600;
const EVENTS_BURST = 30;
const EVENTS_PER_SECOND = 10;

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

function authText(handshake, key) {
  const value = (handshake.auth || {})[key];
  return typeof value === 'string' ? value : '';
}

function screenKeyOf(handshake) {
  const header = handshake.headers['x-screen-key'];
  return (typeof header === 'string' && header) || authText(handshake, 'screenKey');
}

function tokenOf(handshake) {
  const match = /^Bearer\s+(\S+)\s*$/i.exec(handshake.headers.authorization || '');
  return match ? match[1] : authText(handshake, 'token');
}

// A whole number of seconds, sent as a number or as decimal digits.
function wholeSeconds(value) {
  const number = typeof value === 'string' && /^\d{1,4}$/.test(value) ? Number(value) : value;
  return Number.isInteger(number) && number >= 0 && number <= TIME_MAX ? number : null;
}

function payloadSize(arg) {
  if (typeof arg === 'string') return arg.length;
  try {
    return JSON.stringify(arg ?? null).length;
  } catch {
    return Infinity;
  }
}

class RoomHub {
  constructor({ store, publicBase, now = Date.now, log = (line) => process.stderr.write(`${line}\n`) }) {
    this.store = store;
    this.publicBase = publicBase;
    this.log = (line) => log(cut(line, 300));
    this.rate = new RateLimiter({ burst: EVENTS_BURST, perSecond: EVENTS_PER_SECOND, now });
    this.io = null;
  }

  attach(httpServer) {
    this.io = new Server(httpServer, { path: '/socket.io/', allowEIO3: true, maxHttpBufferSize: BUFFER_MAX });
    this.io.use((socket, next) => this.bind(socket, next));
    this.io.on('connection', (socket) => this.onConnection(socket));
  }

  close() {
    if (this.io) this.io.close();
  }

  emitToPack(packId, event, payload) {
    if (this.io) this.io.to(packId).emit(event, payload);
  }

  // The pack's big screens take a drawing the operator hid off the screen.
  hideTexture(packId, uploadName) {
    if (this.io) this.io.to(tvRoom(packId)).emit('HideTexture', JSON.stringify({ imagePath: `/uploads/${uploadName}` }));
  }

  // Big screens of a pack whose keys were withdrawn leave at once.
  dropScreens(packId) {
    if (!this.io) return;
    for (const socket of this.io.sockets.sockets.values()) {
      if (socket.data.screenKey && !this.screenOf(socket)) socket.disconnect(true);
    }
    this.log(`socket: screen keys of ${packId} withdrawn`);
  }

  // A wrong screen key is refused at the door, so a big screen learns of it;
  // a device's token is only kept, since an app with a stale one must still
  // connect to hear of its logout.
  bind(socket, next) {
    const screenKey = screenKeyOf(socket.handshake);
    if (screenKey) {
      socket.data.screenKey = screenKey;
      if (!this.screenOf(socket)) {
        next(new Error('unknown screen key'));
        return;
      }
    } else {
      socket.data.token = tokenOf(socket.handshake);
    }
    next();
  }

  screenOf(socket) {
    return socket.data.screenKey ? this.store.screenByKey(socket.data.screenKey) : null;
  }

  deviceOf(socket) {
    return socket.data.token ? this.store.deviceByToken(socket.data.token) : null;
  }

  onConnection(socket) {
    const handlers = {
      JoinRoom: () => this.join(socket),
      LeaveRoom: () => this.leave(socket),
      NotifyChangeTheme: () => this.notifyChangeTheme(socket),
      SetTexture: (p) => this.setTexture(socket, p),
      ResponseReceiveTexture: (p) => this.answerTexture(socket, p),
    };
    let flooding = false;
    socket.onAny((event, arg) => {
      if (!Object.hasOwn(handlers, event)) return;
      if (!this.rate.take(socket.id)) {
        if (!flooding) this.log(`socket: ${event} dropped: too many events from one socket`);
        flooding = true;
        return;
      }
      flooding = false;
      const payload = payloadSize(arg) <= PAYLOAD_MAX ? parsePayload(arg) : null;
      if (!payload) {
        this.log(`socket: ${event} without a JSON object payload of at most ${PAYLOAD_MAX} characters`);
        return;
      }
      // A payload that breaks a handler costs that event only, never the server.
      try {
        handlers[event](payload);
      } catch (err) {
        this.log(`socket: ${event} failed: ${err.message}`);
      }
    });
    socket.on('disconnect', () => this.rate.forget(socket.id));
  }

  // What a socket speaks for at this moment: {room, deviceId, name, screen,
  // active}, or null (logged) when it proved nothing or no longer holds.
  sender(socket, event) {
    const screen = this.screenOf(socket);
    if (screen) return { room: screen.packId, deviceId: null, name: screen.name, screen: true, active: true };
    const device = this.deviceOf(socket);
    if (device) {
      return { room: device.packId, deviceId: device.deviceId, name: device.name, screen: false, active: device.status !== 'disabled' };
    }
    this.log(`socket: ${event} from a socket without a valid token or screen key`);
    return null;
  }

  // The room hears of each newcomer ("NotifyRoom"), which also tells the
  // newcomer that it is in.
  join(socket) {
    const sender = this.sender(socket, 'JoinRoom');
    if (!sender) return;
    socket.join(sender.room);
    if (sender.screen) socket.join(tvRoom(sender.room));
    this.io.to(sender.room).emit('NotifyRoom', JSON.stringify({ roomName: sender.room, deviceName: sender.name }));
  }

  leave(socket) {
    for (const room of [...socket.rooms]) if (room !== socket.id) socket.leave(room);
  }

  // A sender that may speak in its room now: joined, and not disabled.
  speaker(socket, event, { screen }) {
    const sender = this.sender(socket, event);
    if (!sender) return null;
    let refusal = null;
    if (sender.screen !== screen) refusal = screen ? 'only a big screen answers a hand-over' : 'a big screen does not send this';
    else if (!socket.rooms.has(sender.room)) refusal = 'the sender has not joined its room';
    else if (!sender.active) refusal = 'the device is disabled';
    if (refusal) {
      this.log(`socket: ${event} refused: ${refusal}`);
      return null;
    }
    return sender;
  }

  notifyChangeTheme(socket) {
    const sender = this.speaker(socket, 'NotifyChangeTheme', { screen: false });
    if (!sender) return;
    this.io.to(sender.room).emit('GetNotifyChangeTheme', JSON.stringify({ roomName: sender.room, DeviceId: sender.deviceId }));
  }

  // The name of an upload of this server that a URL names, or null.
  uploadOf(url) {
    try {
      const parsed = new URL(url);
      const base = new URL(this.publicBase());
      const name = parsed.pathname.replace(/^\/uploads\//, '');
      const ours = parsed.origin === base.origin && parsed.pathname === `/uploads/${name}` && !parsed.search && !parsed.hash;
      return ours && UPLOAD_NAME.test(name) && this.store.upload(name) ? name : null;
    } catch {
      return null;
    }
  }

  setTexture(socket, payload) {
    const sender = this.speaker(socket, 'SetTexture', { screen: false });
    if (!sender) return;
    const upload = typeof payload.base64 === 'string' ? this.uploadOf(payload.base64) : null;
    const fileName = payload.fileName ?? null;
    if (!upload) {
      this.log(`socket: SetTexture without an upload of this server: ${cut(JSON.stringify(payload.base64 ?? null), 100)}`);
    } else if (fileName !== null && (typeof fileName !== 'string' || fileName.length > FILE_NAME_MAX)) {
      this.log(`socket: SetTexture with a model name that is not text of at most ${FILE_NAME_MAX} characters`);
    } else {
      const forwarded = {
        base64: payload.base64,
        fileName,
        DeviceId: sender.deviceId,
        DeviceName: sender.name,
        roomName: sender.room,
        imagePath: `/uploads/${upload}`,
      };
      this.io.to(tvRoom(sender.room)).emit('SetTexture', JSON.stringify(forwarded));
    }
  }

  answerTexture(socket, { ToDeviceId, Time }) {
    const sender = this.speaker(socket, 'ResponseReceiveTexture', { screen: true });
    if (!sender) return;
    const time = wholeSeconds(Time);
    const device = typeof ToDeviceId === 'string' ? this.store.device(ToDeviceId) : null;
    if (time === null) {
      this.log(`socket: ResponseReceiveTexture needs a whole "Time" from 0 to ${TIME_MAX}`);
    } else if (!device || device.packId !== sender.room) {
      this.log('socket: ResponseReceiveTexture for a device outside the big screen\'s room');
    } else {
      this.io.to(sender.room).emit('ResponseReceiveTexture', JSON.stringify({ ToDeviceId, Time: time }));
    }
  }
}

module.exports = { RoomHub, parsePayload };
