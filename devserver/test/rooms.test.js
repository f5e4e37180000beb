'use strict';

const test = require('node:test');
const assert = require('node:assert');
const WebSocket = require('ws');
const { io } = require('socket.io-client');
const {
  startServer, call, admin, login, newDevice, screenKey, nextEvent, noEvent, joined, upload,
} = require('./support');

test('rooms', async (t) => {
  const srv = await startServer();
  t.after(() => srv.close());
  const { base } = srv;
  const a = await newDevice(base, { name: 'Tablet A' });
  const b = (await admin(base, 'POST', '/devices', { accountId: a.account.accountId, name: 'Tablet B', packId: a.device.packId })).json;
  const bToken = (await login(base, b.loginCode)).token;
  const stranger = await newDevice(base, { name: 'Elsewhere' });
  const room = a.device.packId;

  const deviceA = srv.connect({ token: a.token });
  const deviceB = srv.connect({ token: bToken });
  const tv = srv.connect({ screenKey: await screenKey(base, room) });
  const outsider = srv.connect({ token: stranger.token });
  assert.deepStrictEqual(await joined(deviceA), { roomName: room, deviceName: 'Tablet A' });
  await joined(deviceB);
  assert.deepStrictEqual(await joined(tv), { roomName: room, deviceName: 'TV Application' });
  assert.strictEqual((await joined(outsider)).roomName, stranger.device.packId);
  const uploadUrl = async () => (await upload(base, a.token)).json.data.url;

  await t.test('a theme change notice reaches the room as a string holding JSON', async () => {
    const heard = [nextEvent(deviceA, 'GetNotifyChangeTheme'), nextEvent(deviceB, 'GetNotifyChangeTheme')];
    const silent = noEvent(outsider, 'GetNotifyChangeTheme');
    deviceA.emit('NotifyChangeTheme', JSON.stringify({ roomName: room, DeviceId: a.device.deviceId }));
    for (const text of await Promise.all(heard)) {
      assert.strictEqual(typeof text, 'string');
      assert.deepStrictEqual(JSON.parse(text), { roomName: room, DeviceId: a.device.deviceId });
    }
    await silent;
  });

  await t.test('a hand-over reaches the big screens only, and the answer reaches the room', async () => {
    const url = await uploadUrl();
    const handOver = { base64: url, fileName: 'Turtle', DeviceId: a.device.deviceId, DeviceName: 'Tablet A', roomName: room };
    const atTv = nextEvent(tv, 'SetTexture');
    const notAtDevice = noEvent(deviceB, 'SetTexture');
    deviceA.emit('SetTexture', JSON.stringify(handOver));
    assert.deepStrictEqual(JSON.parse(await atTv), { ...handOver, imagePath: new URL(url).pathname });
    await notAtDevice;

    const answer = nextEvent(deviceA, 'ResponseReceiveTexture');
    tv.emit('ResponseReceiveTexture', JSON.stringify({ ToDeviceId: a.device.deviceId, Time: 12 }));
    assert.deepStrictEqual(JSON.parse(await answer), { ToDeviceId: a.device.deviceId, Time: 12 });
  });

  await t.test('room, device id and device name come from the token, not from the payload', async () => {
    const url = await uploadUrl();
    const atTv = nextEvent(tv, 'SetTexture');
    const notElsewhere = noEvent(outsider, 'GetNotifyChangeTheme');
    deviceA.emit('NotifyChangeTheme', JSON.stringify({ roomName: stranger.device.packId, DeviceId: 'forged' }));
    deviceA.emit('SetTexture', JSON.stringify({
      base64: url, fileName: 'Turtle', DeviceId: stranger.device.deviceId, DeviceName: 'Forged name', roomName: stranger.device.packId,
    }));
    const received = JSON.parse(await atTv);
    assert.deepStrictEqual([received.DeviceId, received.DeviceName, received.roomName], [a.device.deviceId, 'Tablet A', room]);
    await notElsewhere;
  });

  await t.test('sockets that proved nothing, or claim to be a big screen, hear nothing and say nothing', async () => {
    const claims = [
      srv.connect(),
      srv.connect({ token: 'forged-token' }),
      io(base, { path: '/socket.io/', transports: ['websocket'], auth: { role: 'tv' }, query: { role: 'tv' }, reconnection: false }),
    ];
    t.after(() => claims.forEach((s) => s.close()));
    const url = await uploadUrl();
    for (const socket of claims) {
      if (!socket.connected) await nextEvent(socket, 'connect');
      const noJoin = noEvent(socket, 'NotifyRoom');
      socket.emit('JoinRoom', JSON.stringify({ roomName: room, deviceName: 'intruder' }));
      await noJoin;
      // A real hand-over reaches the big screen but not the claimant, whose
      // own answer and hand-over go nowhere.
      const deaf = noEvent(socket, 'SetTexture');
      const atTv = nextEvent(tv, 'SetTexture');
      deviceA.emit('SetTexture', JSON.stringify({ base64: url, fileName: 'Turtle' }));
      await atTv;
      const noAnswer = noEvent(deviceA, 'ResponseReceiveTexture');
      const noHandOver = noEvent(tv, 'SetTexture');
      socket.emit('ResponseReceiveTexture', JSON.stringify({ ToDeviceId: a.device.deviceId, Time: 0 }));
      socket.emit('SetTexture', JSON.stringify({ base64: url, fileName: 'x', DeviceId: a.device.deviceId, roomName: room }));
      await Promise.all([noAnswer, noHandOver, deaf]);
    }
    const wrongKey = io(base, { path: '/socket.io/', transports: ['websocket'], auth: { screenKey: 'guessed' }, reconnection: false });
    t.after(() => wrongKey.close());
    assert.match((await nextEvent(wrongKey, 'connect_error')).message, /unknown screen key/);
  });

  await t.test('hand-overs and answers that fail a check go nowhere', async () => {
    const url = await uploadUrl();
    const { pathname } = new URL(url);
    const ok = { base64: url, fileName: 'Turtle' };
    const rejected = [
      { ...ok, base64: 'http://elsewhere.example/x.jpg' },
      { ...ok, base64: `http://elsewhere.example${pathname}` },
      { ...ok, base64: `${base}/uploads/${'0'.repeat(32)}.jpg` },
      { ...ok, base64: `${url}?x=1` },
      { ...ok, fileName: 'M'.repeat(129) },
      { ...ok, fileName: { name: 'Turtle' } },
    ];
    const quiet = noEvent(tv, 'SetTexture', 500);
    for (const payload of rejected) deviceA.emit('SetTexture', JSON.stringify(payload));
    deviceA.emit('SetTexture', 'not json');
    tv.emit('SetTexture', JSON.stringify(ok));
    await quiet;

    const noAnswer = noEvent(deviceA, 'ResponseReceiveTexture', 500);
    deviceB.emit('ResponseReceiveTexture', JSON.stringify({ ToDeviceId: a.device.deviceId, Time: 0 }));
    tv.emit('ResponseReceiveTexture', JSON.stringify({ ToDeviceId: stranger.device.deviceId, Time: 0 }));
    for (const time of ['soon', '12abc', -1, 3601, 1.5, null, '', [3]]) {
      tv.emit('ResponseReceiveTexture', JSON.stringify({ ToDeviceId: a.device.deviceId, Time: time }));
    }
    await noAnswer;
    const edge = nextEvent(deviceA, 'ResponseReceiveTexture');
    tv.emit('ResponseReceiveTexture', JSON.stringify({ ToDeviceId: a.device.deviceId, Time: '3600' }));
    assert.strictEqual(JSON.parse(await edge).Time, 3600);
  });

  await t.test('a disabled or logged-out device cannot hand over; a withdrawn screen key is let go', async () => {
    const url = await uploadUrl();
    await admin(base, 'POST', `/devices/${b.deviceId}/disable`);
    const quiet = noEvent(tv, 'SetTexture', 300);
    deviceB.emit('SetTexture', JSON.stringify({ base64: url, fileName: 'Turtle' }));
    await quiet;
    await admin(base, 'POST', `/devices/${b.deviceId}/enable`);
    await admin(base, 'POST', `/devices/${b.deviceId}/logout`);
    const stillQuiet = noEvent(tv, 'SetTexture', 300);
    deviceB.emit('SetTexture', JSON.stringify({ base64: url, fileName: 'Turtle' }));
    await stillQuiet;

    const other = srv.connect({ screenKey: await screenKey(base, room) });
    await joined(other);
    const gone = nextEvent(other, 'disconnect');
    await admin(base, 'DELETE', `/packs/${room}/screen-keys`);
    await gone;
  });

  await t.test('operator commands reach the device\'s room as objects and change its state', async () => {
    const { token } = await login(base, b.loginCode);
    const checkToken = () => call(base, '/api/auth/checktoken', { fields: { token }, token }).then((r) => r.status);
    const commands = [
      ['disable', 'DisableDevice', 400],
      ['enable', 'EnableDevice', 200],
      ['logout', 'LogOut', 401],
    ];
    for (const [command, event, status] of commands) {
      const heard = nextEvent(deviceA, event);
      const silent = noEvent(outsider, event, 100);
      await admin(base, 'POST', `/devices/${b.deviceId}/${command}`);
      assert.deepStrictEqual(await heard, { DeviceId: b.deviceId }, event);
      assert.strictEqual(await checkToken(), status, command);
      await silent;
    }
  });

  await t.test('LeaveRoom ends the membership', async () => {
    const { token } = await login(base, b.loginCode);
    const leaving = srv.connect({ token });
    await joined(leaving);
    leaving.emit('LeaveRoom', JSON.stringify({ roomName: room, deviceName: 'Tablet B' }));
    const silent = noEvent(leaving, 'GetNotifyChangeTheme');
    const heard = nextEvent(deviceA, 'GetNotifyChangeTheme');
    deviceA.emit('NotifyChangeTheme', JSON.stringify({ roomName: room, DeviceId: a.device.deviceId }));
    await heard;
    await silent;
  });

  await t.test('payloads of the wrong shape are dropped and the server goes on', async () => {
    const junk = [undefined, 42, '[]', '"text"', '{"roomName":{"a":1}}', JSON.stringify({ roomName: room, DeviceId: [1], base64: 7 })];
    const flood = srv.connect({ token: a.token });
    for (const event of ['JoinRoom', 'LeaveRoom', 'NotifyChangeTheme', 'SetTexture', 'ResponseReceiveTexture']) {
      for (const payload of junk) flood.emit(event, payload);
    }
    const late = srv.connect({ token: a.token });
    await joined(late);
  });
});

test('each socket has an event rate and a payload size; log lines stay short', async (t) => {
  const srv = await startServer();
  t.after(() => srv.close());
  const { token } = await login(srv.base, srv.demo.loginCode);
  const sender = srv.connect({ token });
  const listener = srv.connect({ token });
  await joined(sender);
  await joined(listener);

  let heard = 0;
  listener.on('GetNotifyChangeTheme', () => { heard += 1; });
  for (let i = 0; i < 100; i += 1) sender.emit('NotifyChangeTheme', '{}');
  await noEvent(listener, 'never', 500);
  assert.ok(heard >= 20 && heard <= 40, `${heard} of 100 notices went through`);
  assert.strictEqual(srv.logs.filter((line) => line.includes('too many events')).length, 1);

  const big = srv.connect({ token });
  await joined(big);
  const before = srv.logs.length;
  big.emit('SetTexture', JSON.stringify({ base64: `http://x/${'\n'.repeat(2000)}`, fileName: 'x' }));
  big.emit('SetTexture', JSON.stringify({ base64: 'x'.repeat(5000) }));
  await noEvent(big, 'never', 300);
  const added = srv.logs.slice(before);
  assert.strictEqual(added.length, 2, added.join('|'));
  assert.ok(added.every((line) => line.length <= 301 && !line.includes('\n')), added.join('|'));

  const closed = nextEvent(big, 'disconnect');
  big.emit('SetTexture', 'x'.repeat(20 * 1024));
  await closed;
});

// Engine.IO revision 3 clients (the older Socket.IO protocol) and the polling
// transport carry the device's token in the handshake header too.
test('the token header works on the older protocol and on polling; a raw big screen sends its key as a header', async (t) => {
  const srv = await startServer();
  t.after(() => srv.close());
  const room = srv.demo.packId;
  const device = await login(srv.base, srv.demo.loginCode);
  const wsBase = srv.base.replace('http', 'ws');
  const ws = new WebSocket(`${wsBase}/socket.io/?EIO=3&transport=websocket`, { headers: { Authorization: `Bearer ${device.token}` } });
  t.after(() => ws.close());
  const frames = [];
  const frame = (match) => new Promise((resolve) => {
    const look = () => {
      const found = frames.find(match);
      if (found) resolve(found);
      else ws.once('message', look);
    };
    look();
  });
  ws.on('message', (data) => frames.push(data.toString()));
  await frame((f) => f.startsWith('0{'));
  await frame((f) => f === '40');
  ws.send(`42${JSON.stringify(['JoinRoom', JSON.stringify({ roomName: 'ignored', deviceName: 'old' })])}`);
  await frame((f) => f.startsWith('42["NotifyRoom"'));

  const polling = srv.connect({ token: device.token, transports: ['polling'] });
  assert.strictEqual((await joined(polling)).roomName, room);

  const screen = new WebSocket(`${wsBase}/socket.io/?EIO=4&transport=websocket`, { headers: { 'X-Screen-Key': srv.demo.screenKey } });
  t.after(() => screen.close());
  screen.on('message', (data) => {
    const text = data.toString();
    if (text.startsWith('0{')) screen.send('40');
    if (text.startsWith('40')) screen.send(`42${JSON.stringify(['JoinRoom', '{}'])}`);
    if (text.startsWith('42["NotifyRoom"')) {
      screen.send(`42${JSON.stringify(['ResponseReceiveTexture', JSON.stringify({ ToDeviceId: device.deviceId, Time: 3 })])}`);
    }
  });
  assert.deepStrictEqual(JSON.parse(await nextEvent(polling, 'ResponseReceiveTexture')), { ToDeviceId: device.deviceId, Time: 3 });
  await admin(srv.base, 'POST', `/devices/${srv.demo.deviceId}/disable`);
  const event = await frame((f) => f.startsWith('42["DisableDevice"'));
  assert.deepStrictEqual(JSON.parse(event.slice(2)), ['DisableDevice', { DeviceId: srv.demo.deviceId }]);
});
