'use strict';

const test = require('node:test');
const assert = require('node:assert');
const { execFile } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { promisify } = require('node:util');
const { startServer, call, admin, login, nextEvent, joined, tempDir } = require('./support');

const CLI = path.join(__dirname, '..', 'bin', 'admin.js');

function cli(srv, ...args) {
  return promisify(execFile)(process.execPath, [CLI, '--url', srv.base, '--key', 'test-admin-key', ...args])
    .then(({ stdout }) => JSON.parse(stdout));
}

test('the admin API wants the admin key', async (t) => {
  const srv = await startServer();
  t.after(() => srv.close());
  for (const key of [undefined, '', 'wrong']) {
    const headers = key === undefined ? {} : { 'X-Admin-Key': key };
    const res = await call(srv.base, '/admin/state', { method: 'GET', headers });
    assert.strictEqual(res.status, 401, String(key));
  }
});

test('without a configured key the server makes one in the data folder, which the tool reads', async (t) => {
  const dataDir = tempDir();
  const srv = await startServer({ dataDir, adminKey: undefined });
  t.after(() => srv.close());
  const mode = fs.statSync(path.join(dataDir, 'admin.key')).mode & 0o777;
  assert.strictEqual(mode, 0o600);
  const { stdout } = await promisify(execFile)(process.execPath, [CLI, '--url', srv.base, '--data', dataDir, 'state']);
  assert.strictEqual(JSON.parse(stdout).devices[0].deviceId, srv.demo.deviceId);
});

test('the command-line tool sets up a venue that the app can use', async (t) => {
  const srv = await startServer();
  t.after(() => srv.close());

  const account = await cli(srv, 'create-account', 'Museum', '--status', '1');
  const device = await cli(srv, 'create-device', String(account.accountId), 'Front desk', '--pack', 'museum-hall');
  assert.strictEqual(device.packId, 'museum-hall');
  await cli(srv, 'give-theme', String(account.accountId), 'farm');
  const { token } = await login(srv.base, device.loginCode);
  const content = (await call(srv.base, '/api/account/getcontentbyaccountapp', { token })).json.data;
  assert.deepStrictEqual([content.name, content.status, content.themes.map((th) => th.name)], ['Museum', 1, ['farm']]);

  await t.test('set-theme changes the pack\'s theme and tells the room', async () => {
    const socket = srv.connect({ token });
    assert.strictEqual((await joined(socket)).roomName, 'museum-hall');
    const notice = nextEvent(socket, 'GetNotifyChangeTheme');
    await cli(srv, 'set-theme', device.deviceId, 'farm');
    assert.notStrictEqual(JSON.parse(await notice).DeviceId, device.deviceId);
    const current = (await call(srv.base, '/api/theme/appgetcurrenttheme', { token })).text;
    assert.match(current, /"themeId":2/);
    await assert.rejects(cli(srv, 'set-theme', device.deviceId, 'ocean'), /does not own/);
    await cli(srv, 'set-theme', device.deviceId, 'none');
    assert.match((await call(srv.base, '/api/theme/appgetcurrenttheme', { token })).text, /"data":null/);
  });

  await t.test('screen-key issues a big-screen key for a pack; revoke-screen-keys withdraws them', async () => {
    const { screenKey: key } = await cli(srv, 'screen-key', 'museum-hall', '--name', 'Hall screen');
    assert.deepStrictEqual(await joined(srv.connect({ screenKey: key })), { roomName: 'museum-hall', deviceName: 'Hall screen' });
    await cli(srv, 'revoke-screen-keys', 'museum-hall');
    assert.match((await nextEvent(srv.connect({ screenKey: key }), 'connect_error')).message, /unknown screen key/);
    await assert.rejects(cli(srv, 'screen-key', 'no-such-pack'), /no pack/);
  });

  await t.test('new-code replaces the login code', async () => {
    const renewed = await cli(srv, 'new-code', device.deviceId);
    assert.notStrictEqual(renewed.loginCode, device.loginCode);
    assert.strictEqual((await call(srv.base, '/api/auth/logindevice', { fields: { code: device.loginCode } })).status, 400);
    await login(srv.base, renewed.loginCode);
    const chosen = await cli(srv, 'new-code', device.deviceId, 'hall2024');
    assert.strictEqual(chosen.loginCode, 'HALL2024');
    await assert.rejects(cli(srv, 'new-code', srv.demo.deviceId, 'HALL2024'), /another device/);
  });

  await t.test('publish adds a version from files', async () => {
    const file = path.join(tempDir(), 'database.dat');
    fs.writeFileSync(file, 'new target data');
    const published = await cli(srv, 'publish', 'farm', '1.1', file);
    assert.deepStrictEqual(published.files, ['android_bundle.thmarc', 'database.xml', 'database.dat']);
    const state = await cli(srv, 'state');
    assert.deepStrictEqual(state.themes.find((th) => th.name === 'farm').versions, ['1', '1.1']);
  });

  await t.test('reset brings the data back to the demo seed', async () => {
    await cli(srv, 'reset');
    const state = await cli(srv, 'state');
    assert.deepStrictEqual(state.accounts.map((a) => a.name), ['Demo venue']);
    assert.deepStrictEqual(state.themes.find((th) => th.name === 'farm').versions, ['1']);
    assert.strictEqual((await call(srv.base, '/api/account/getcontentbyaccountapp', { token })).status, 401);
  });

  await t.test('errors are reported with their reason', async () => {
    await assert.rejects(cli(srv, 'disable', 'no-such-device'), /404.*no device/);
    await assert.rejects(cli(srv, 'bogus'), /usage/);
  });
});

test('fault switches', async (t) => {
  const srv = await startServer();
  t.after(() => srv.close());
  const { base, demo } = srv;
  const route = '/api/auth/logindevice';
  const tryLogin = () => fetch(`${base}${route}`, { method: 'POST', body: new URLSearchParams({ code: demo.loginCode }) });

  await t.test('each mode and its effect on the app\'s request', async () => {
    const cases = [
      ['error', async (res) => assert.strictEqual((await res).status, 500)],
      ['malformed', async (res) => {
        const r = await res;
        assert.strictEqual(r.status, 200);
        assert.throws(() => JSON.parse(r.body), SyntaxError);
      }],
      ['empty', async (res) => assert.deepStrictEqual(await res, { status: 200, body: '' })],
      ['nodata', async (res) => {
        const r = await res;
        assert.strictEqual(r.status, 200);
        assert.strictEqual(JSON.parse(r.body).data, null);
      }],
      ['drop', (res) => assert.rejects(res)],
    ];
    for (const [mode, check] of cases) {
      await admin(base, 'POST', '/faults', { path: route, mode, times: 1 });
      await check(tryLogin().then(async (r) => ({ status: r.status, body: await r.text() })));
      assert.strictEqual((await tryLogin()).status, 200, `${mode} is used up after one request`);
    }
  });

  await t.test('slow answers arrive after the delay, unchanged', async () => {
    await admin(base, 'POST', '/faults', { path: '/api/auth/*', mode: 'slow', delayMs: 300 });
    const started = Date.now();
    const res = await tryLogin();
    assert.strictEqual(res.status, 200);
    assert.ok(Date.now() - started >= 290);
    await admin(base, 'DELETE', '/faults', {});
    assert.deepStrictEqual((await admin(base, 'GET', '/state')).json.faults, []);
  });

  await t.test('a stalled answer sends its first bytes, then nothing, and holds the connection', async () => {
    await admin(base, 'POST', '/faults', { path: route, mode: 'stall', afterBytes: 10, times: 1 });
    const stalled = await tryLogin();
    assert.strictEqual(stalled.status, 200);
    const reader = stalled.body.getReader();
    let received = 0;
    while (received < 10) received += (await reader.read()).value.length;
    let more = false;
    const next = reader.read().then(() => { more = true; }, () => {});
    // The server answers another request in full meanwhile, so the first
    // had every chance to go on.
    assert.strictEqual((await tryLogin()).status, 200);
    assert.strictEqual(received, 10);
    assert.strictEqual(more, false);
    await reader.cancel();
    await next;
  });

  await t.test('bad switches are refused', async () => {
    for (const body of [{ path: route, mode: 'explode' }, { path: 'nope', mode: 'error' }, { path: route, mode: 'slow', delayMs: -1 },
      { path: route, mode: 'stall', afterBytes: 1.5 }]) {
      assert.strictEqual((await admin(base, 'POST', '/faults', body)).status, 400, JSON.stringify(body));
    }
  });
});
