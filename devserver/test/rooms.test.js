'use strict';

const test = require('node:test');
const assert = require('node:assert');
const WebSocket = require('ws');
const { startServer, call, admin, login, newDevice, nextEvent, noEvent, joined, upload } = require('./support');

test('rooms', async (t) => {
  const srv = await startServer();
  t.after(() => srv.close());
  const { base } = srv;
  const a = await newDevice(base, { name: 'Tablet A' });
  const b = (await admin(base, 'POST', '/devices', { accountId: a.account.accountId, name: 'Tablet B', packId: a.device.packId })).json;
  const stranger = await newDevice(base, { name: 'Elsewhere' });
  const room = a.device.packId;

  const deviceA = srv.connect();
  const deviceB = srv.connect();
  const tv = srv.connect({ tv: true });
  const outsider = srv.connect();
  await joined(deviceA, room);
  await joined(deviceB, room);
  await joined(tv, room);
  await joined(outsider, stranger.device.packId);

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
    const { url } = (await upload(base, a.token)).json.data;
    const handOver = { base64: url, fileName: 'Turtle', DeviceId: a.device.deviceId, DeviceName: 'Tablet A', roomName: room };
    const atTv = nextEvent(tv, 'SetTexture');
    const notAtDevice = noEvent(deviceB, 'SetTexture');
    deviceA.emit('SetTexture', JSON.stringify(handOver));
    const received = JSON.parse(await atTv);
    assert.deepStrictEqual({ ...received, imagePath: undefined }, { ...handOver, imagePath: undefined });
    assert.strictEqual(received.imagePath, new URL(url).pathname);
    await notAtDevice;

    const answer = nextEvent(deviceA, 'ResponseReceiveTexture');
    tv.emit('ResponseReceiveTexture', JSON.stringify({ ToDeviceId: a.device.deviceId, Time: 12 }));
    assert.deepStrictEqual(JSON.parse(await answer), { ToDeviceId: a.device.deviceId, Time: 12 });
  });

  await t.test('hand-overs and answers that fail a check go nowhere', async () => {
    const { url } = (await upload(base, a.token)).json.data;
    const ok = { base64: url, fileName: 'Turtle', DeviceId: a.device.deviceId, DeviceName: 'Tablet A', roomName: room };
    const rejected = [
      [deviceA, { ...ok, base64: 'http://elsewhere.example/x.jpg' }],
      [deviceA, { ...ok, base64: `${base}/uploads/${'0'.repeat(32)}.jpg` }],
      [deviceA, { ...ok, DeviceId: stranger.device.deviceId }],
      [outsider, ok],
    ];
    const quiet = noEvent(tv, 'SetTexture', 500);
    for (const [socket, payload] of rejected) socket.emit('SetTexture', JSON.stringify(payload));
    deviceA.emit('SetTexture', 'not json');
    await quiet;

    const noAnswer = noEvent(deviceA, 'ResponseReceiveTexture', 500);
    deviceB.emit('ResponseReceiveTexture', JSON.stringify({ ToDeviceId: a.device.deviceId, Time: 0 }));
    tv.emit('ResponseReceiveTexture', JSON.stringify({ ToDeviceId: stranger.device.deviceId, Time: 0 }));
    tv.emit('ResponseReceiveTexture', JSON.stringify({ ToDeviceId: a.device.deviceId, Time: 'soon' }));
    await noAnswer;
  });

  await t.test('operator commands reach the device\'s room as objects and change its state', async () => {
    const { token } = (await call(base, '/api/auth/logindevice', { fields: { code: b.loginCode, deviceType: '1' } })).json.data.device;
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
    deviceB.emit('LeaveRoom', JSON.stringify({ roomName: room, deviceName: 'Tablet B' }));
    const silent = noEvent(deviceB, 'GetNotifyChangeTheme');
    const heard = nextEvent(deviceA, 'GetNotifyChangeTheme');
    deviceA.emit('NotifyChangeTheme', JSON.stringify({ roomName: room, DeviceId: a.device.deviceId }));
    await heard;
    await silent;
  });

  await t.test('payloads of the wrong shape are dropped and the server goes on', async () => {
    const junk = [undefined, 42, '[]', '"text"', '{"roomName":{"a":1}}', JSON.stringify({ roomName: room, DeviceId: [1], base64: 7 })];
    for (const event of ['JoinRoom', 'LeaveRoom', 'NotifyChangeTheme', 'SetTexture', 'ResponseReceiveTexture']) {
      for (const payload of junk) {
        deviceA.emit(event, payload);
        tv.emit(event, payload);
      }
    }
    const late = srv.connect();
    await joined(late, room);
  });

  await t.test('unknown rooms cannot be joined', async () => {
    const lonely = srv.connect();
    const silent = noEvent(lonely, 'NotifyRoom');
    lonely.emit('JoinRoom', JSON.stringify({ roomName: 'no-such-pack', deviceName: 'x' }));
    await silent;
  });
});

// Engine.IO revision 3 clients (the older Socket.IO protocol) are served too.
test('raw WebSocket clients: Engine.IO 3, and a big screen named in the query', async (t) => {
  const srv = await startServer();
  t.after(() => srv.close());
  const room = srv.demo.packId;
  const ws = new WebSocket(`${srv.base.replace('http', 'ws')}/socket.io/?EIO=3&transport=websocket`);
  t.after(() => ws.close());
  const frames = [];
  const frame = (test) => new Promise((resolve) => {
    const look = () => {
      const found = frames.find(test);
      if (found) resolve(found);
      else ws.once('message', look);
    };
    look();
  });
  ws.on('message', (data) => frames.push(data.toString()));
  await frame((f) => f.startsWith('0{'));
  await frame((f) => f === '40');
  ws.send(`42${JSON.stringify(['JoinRoom', JSON.stringify({ roomName: room, deviceName: 'old' })])}`);
  await frame((f) => f.startsWith('42["NotifyRoom"'));

  // A big screen may name its role in the query, as clients without handshake auth do.
  const device = await login(srv.base, srv.demo.loginCode);
  const phone = srv.connect();
  await joined(phone, room);
  const screen = new WebSocket(`${srv.base.replace('http', 'ws')}/socket.io/?EIO=4&transport=websocket&role=tv`);
  t.after(() => screen.close());
  screen.on('message', (data) => {
    const text = data.toString();
    if (text.startsWith('0{')) screen.send('40');
    if (text.startsWith('40')) screen.send(`42${JSON.stringify(['JoinRoom', JSON.stringify({ roomName: room, deviceName: 'tv' })])}`);
    if (text.startsWith('42["NotifyRoom"')) {
      screen.send(`42${JSON.stringify(['ResponseReceiveTexture', JSON.stringify({ ToDeviceId: device.deviceId, Time: 3 })])}`);
    }
  });
  assert.deepStrictEqual(JSON.parse(await nextEvent(phone, 'ResponseReceiveTexture')), { ToDeviceId: device.deviceId, Time: 3 });
  await admin(srv.base, 'POST', `/devices/${srv.demo.deviceId}/disable`);
  const event = await frame((f) => f.startsWith('42["DisableDevice"'));
  assert.deepStrictEqual(JSON.parse(event.slice(2)), ['DisableDevice', { DeviceId: srv.demo.deviceId }]);
});
