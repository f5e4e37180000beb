'use strict';

const test = require('node:test');
const assert = require('node:assert');
const { startServer, call, admin, login } = require('./support');

test('device login, token check and logout', async (t) => {
  const srv = await startServer();
  t.after(() => srv.close());
  const { base, demo } = srv;

  await t.test('login answers the device with a token; the code is read without blanks or case', async () => {
    const res = await call(base, '/api/auth/logindevice', { fields: { code: ` ${demo.loginCode.toLowerCase()} `, deviceType: '1' } });
    assert.strictEqual(res.status, 200);
    assert.strictEqual(res.json.statuscode, 200);
    const { device } = res.json.data;
    assert.deepStrictEqual(
      { deviceId: device.deviceId, devicePackId: device.devicePackId, name: device.name, type: device.type },
      { deviceId: demo.deviceId, devicePackId: demo.packId, name: 'Demo tablet', type: '1' },
    );
    assert.match(device.token, /^[A-Za-z0-9_-]{40,}$/);
  });

  await t.test('multipart login forms are read like URL-encoded ones', async () => {
    const form = new FormData();
    form.append('code', demo.loginCode);
    form.append('deviceType', '1');
    const res = await call(base, '/api/auth/logindevice', { body: form });
    assert.strictEqual(res.status, 200);
  });

  await t.test('unknown or missing codes get 400 without a device', async () => {
    for (const fields of [{ code: 'NOPE1234', deviceType: '1' }, { deviceType: '1' }, {}]) {
      const res = await call(base, '/api/auth/logindevice', { fields });
      assert.strictEqual(res.status, 400, JSON.stringify(fields));
      assert.strictEqual(res.json.statuscode, 400);
      assert.deepStrictEqual(res.json.data, {});
    }
  });

  await t.test('a new login ends the earlier one', async () => {
    const first = await login(base, demo.loginCode);
    const second = await login(base, demo.loginCode);
    assert.strictEqual((await call(base, '/api/auth/checktoken', { fields: { token: first.token }, token: first.token })).status, 401);
    assert.strictEqual((await call(base, '/api/auth/checktoken', { fields: { token: second.token }, token: second.token })).status, 200);
  });

  await t.test('check token: 200 with the device, 400 with the device while disabled, 401 otherwise', async () => {
    const { token } = await login(base, demo.loginCode);
    const check = (tok) => call(base, '/api/auth/checktoken', { fields: { token: tok }, token: tok });

    const ok = await check(token);
    assert.strictEqual(ok.status, 200);
    assert.strictEqual(ok.json.data.deviceId, demo.deviceId);

    await admin(base, 'POST', `/devices/${demo.deviceId}/disable`);
    const disabled = await check(token);
    assert.strictEqual(disabled.status, 400);
    assert.strictEqual(disabled.json.data.deviceId, demo.deviceId);
    const refused = await call(base, '/api/auth/logindevice', { fields: { code: demo.loginCode, deviceType: '1' } });
    assert.strictEqual(refused.status, 400);
    assert.strictEqual(refused.json.data.device.deviceId, demo.deviceId);
    assert.strictEqual(refused.json.data.device.token, undefined);
    await admin(base, 'POST', `/devices/${demo.deviceId}/enable`);
    assert.strictEqual((await check(token)).status, 200);

    for (const bad of ['', 'not-a-token']) assert.strictEqual((await check(bad)).status, 401, bad);
  });

  await t.test('logout ends the token; a device cannot log out another', async () => {
    const { token } = await login(base, demo.loginCode);
    const other = await call(base, '/api/auth/logoutdeviceapp', { fields: { deviceId: 'someone-else' }, token });
    assert.strictEqual(other.status, 403);
    const res = await call(base, '/api/auth/logoutdeviceapp', { fields: { deviceId: demo.deviceId }, token });
    assert.strictEqual(res.status, 200);
    assert.strictEqual((await call(base, '/api/account/getcontentbyaccountapp', { token })).status, 401);
  });

  await t.test('every authenticated endpoint refuses a missing or unknown token', async () => {
    const routes = ['/api/auth/logoutdeviceapp', '/api/theme/appgetcurrenttheme', '/api/theme/appsetcurrenttheme',
      '/api/account/getcontentbyaccountapp', '/api/theme/getthemebycurrentacc', '/api/file/geturl'];
    for (const route of routes) {
      for (const token of [undefined, 'forged']) {
        const res = await call(base, route, { token, fields: {} });
        assert.strictEqual(res.status, 401, `${route} ${token}`);
        assert.strictEqual(res.json.statuscode, 401);
      }
    }
    const pkg = await call(base, '/files/themes/1/1/database.xml', { method: 'GET' });
    assert.strictEqual(pkg.status, 401);
  });

  await t.test('tokens never reach the log', async () => {
    const { token } = await login(base, demo.loginCode);
    await call(base, '/api/auth/checktoken', { fields: { token }, token });
    assert.ok(srv.logs.every((line) => !line.includes(token)));
  });
});

test('the remote log keeps entries sent as forms', async (t) => {
  const srv = await startServer();
  t.after(() => srv.close());
  const res = await call(srv.base, '/api/log/insert', { fields: { code: 'E1', type: 'Error', content: 'x'.repeat(20000) } });
  assert.strictEqual(res.status, 200);
  const [entry] = (await admin(srv.base, 'GET', '/logs')).json.entries;
  assert.deepStrictEqual([entry.code, entry.type, entry.content.length], ['E1', 'Error', 10000]);
});
