'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { startServer, call, admin, newDevice, upload, JPEG } = require('./support');

const FIXTURES = path.join(__dirname, '..', 'fixtures', 'themes');

// What the app does with the current-theme answer before reading it.
function unwrapBrackets(text) {
  return JSON.parse(text.replace(/^\[+/, '').replace(/\]+$/, ''));
}

test('themes, account content and package files', async (t) => {
  const srv = await startServer();
  t.after(() => srv.close());
  const { base } = srv;
  const { device, token } = await newDevice(base, { themes: ['ocean'] });

  await t.test('the current theme is answered in square brackets, null until set', async () => {
    const before = await call(base, '/api/theme/appgetcurrenttheme', { token });
    assert.match(before.text, /^\[.*\]$/);
    assert.strictEqual(unwrapBrackets(before.text).data, null);

    const set = await call(base, '/api/theme/appsetcurrenttheme', { token, fields: { themeId: '1' } });
    assert.strictEqual(set.status, 200);
    const after = unwrapBrackets((await call(base, '/api/theme/appgetcurrenttheme', { token })).text);
    assert.strictEqual(after.data.themeId, 1);
    assert.strictEqual(after.data.name, 'ocean');
    assert.deepStrictEqual(after.data.versions[0].packages.map((p) => p.fileName), ['android_bundle.thmarc', 'database.xml', 'database.dat']);
  });

  await t.test('a theme the account does not own cannot be made current', async () => {
    for (const themeId of ['2', '999', 'abc', '']) {
      const res = await call(base, '/api/theme/appsetcurrenttheme', { token, fields: { themeId } });
      assert.strictEqual(res.status, 400, themeId);
    }
  });

  await t.test('the current theme is shared by the devices of a pack', async () => {
    const sibling = (await admin(base, 'POST', '/devices', { accountId: device.accountId, name: 'Second', packId: device.packId })).json;
    const { token: siblingToken } = (await call(base, '/api/auth/logindevice', { fields: { code: sibling.loginCode, deviceType: '1' } })).json.data.device;
    const theme = unwrapBrackets((await call(base, '/api/theme/appgetcurrenttheme', { token: siblingToken })).text);
    assert.strictEqual(theme.data.themeId, 1);
  });

  await t.test('account content: the account, its themes with versions and packages, dlcs', async () => {
    const res = await call(base, '/api/account/getcontentbyaccountapp', { token });
    const { data } = res.json;
    assert.deepStrictEqual([data.accountId, data.name, data.status], [device.accountId, 'Venue', 3]);
    assert.deepStrictEqual(data.themes.map((th) => th.name), ['ocean']);
    const [pkg] = data.themes[0].versions[0].packages;
    assert.deepStrictEqual(Object.keys(pkg).sort(),
      ['createdAt', 'fileName', 'fileSize', 'fileUrl', 'packageId', 'status', 'themeId', 'updatedAt', 'version']);
    assert.strictEqual(pkg.fileSize, fs.statSync(path.join(FIXTURES, 'ocean', '1', pkg.fileName)).size);
    assert.ok(Array.isArray(data.dlcs));
  });

  await t.test('the theme list pages by start and length', async () => {
    await admin(base, 'POST', `/accounts/${device.accountId}/themes`, { theme: 'farm' });
    const page = (fields) => call(base, '/api/theme/getthemebycurrentacc', { token, fields }).then((r) => r.json);
    const all = await page({ draw: '1', start: '0', length: '99999' });
    assert.deepStrictEqual([all.recordsTotal, all.data.map((th) => th.themeId)], [2, [1, 2]]);
    assert.deepStrictEqual((await page({ draw: '1', start: '1', length: '1' })).data.map((th) => th.themeId), [2]);
  });

  await t.test('package files: whole, by byte range, and only for owners', async () => {
    const content = (await call(base, '/api/account/getcontentbyaccountapp', { token })).json.data;
    const pkg = content.themes[0].versions[0].packages.find((p) => p.fileName === 'database.xml');
    const expected = fs.readFileSync(path.join(FIXTURES, 'ocean', '1', 'database.xml'));
    const auth = { Authorization: `Bearer ${token}` };

    const whole = await fetch(pkg.fileUrl, { headers: auth });
    assert.strictEqual(whole.status, 200);
    assert.strictEqual(Number(whole.headers.get('content-length')), expected.length);
    assert.deepStrictEqual(Buffer.from(await whole.arrayBuffer()), expected);

    const part = await fetch(pkg.fileUrl, { headers: { ...auth, Range: 'bytes=5-9' } });
    assert.strictEqual(part.status, 206);
    assert.deepStrictEqual(Buffer.from(await part.arrayBuffer()), expected.subarray(5, 10));

    const other = await newDevice(base, { themes: [] });
    const refused = await fetch(pkg.fileUrl, { headers: { Authorization: `Bearer ${other.token}` } });
    assert.strictEqual(refused.status, 404);
    for (const route of ['/files/themes/1/1/..%2F..%2Ftheme.json', '/files/themes/1/1/theme.json', '/files/themes/1/..%2F1/database.xml']) {
      assert.strictEqual((await call(base, route, { method: 'GET', token })).status, 404, route);
    }
  });

  await t.test('thumbnails need no token', async () => {
    const { data } = (await call(base, '/api/account/getcontentbyaccountapp', { token })).json;
    const res = await fetch(data.themes[0].thumbnailFileUrl);
    assert.strictEqual(res.status, 200);
    assert.deepStrictEqual(Buffer.from(await res.arrayBuffer()), fs.readFileSync(path.join(FIXTURES, 'ocean', 'thumbnail.png')));
  });

  await t.test('a published version carries the latest files over and adds the new ones', async () => {
    const form = new FormData();
    form.append('version', '2');
    form.append('files', new Blob([Buffer.from('<new/>')]), 'database.xml');
    const published = await call(base, '/admin/themes/ocean/versions', { body: form, headers: { 'X-Admin-Key': 'test-admin-key' } });
    assert.strictEqual(published.status, 200, published.text);

    const content = (await call(base, '/api/account/getcontentbyaccountapp', { token })).json.data;
    const v2 = content.themes[0].versions.find((v) => v.version === '2');
    assert.deepStrictEqual(v2.packages.map((p) => p.fileName), ['android_bundle.thmarc', 'database.xml', 'database.dat']);
    const xml = v2.packages.find((p) => p.fileName === 'database.xml');
    const res = await fetch(xml.fileUrl, { headers: { Authorization: `Bearer ${token}` } });
    assert.strictEqual(await res.text(), '<new/>');

    const again = await call(base, '/admin/themes/ocean/versions', { body: form, headers: { 'X-Admin-Key': 'test-admin-key' } });
    assert.strictEqual(again.status, 400, 'a version label is published once');
    const bad = new FormData();
    bad.append('version', '3');
    bad.append('files', new Blob([Buffer.from('x')]), 'data base.xml');
    assert.strictEqual((await call(base, '/admin/themes/ocean/versions', { body: bad, headers: { 'X-Admin-Key': 'test-admin-key' } })).status, 400);
  });
});

test('texture uploads', async (t) => {
  const srv = await startServer({ uploadLimit: JPEG.length });
  t.after(() => srv.close());
  const { base } = srv;
  const { device, token } = await newDevice(base);

  await t.test('one JPEG part is stored under a new name and served back', async () => {
    const res = await upload(base, token);
    assert.strictEqual(res.status, 200, res.text);
    const { url } = res.json.data;
    assert.match(url, /^http:\/\/127\.0\.0\.1:\d+\/uploads\/[0-9a-f]{32}\.jpg$/);
    const back = await fetch(url);
    assert.strictEqual(back.headers.get('content-type'), 'image/jpeg');
    assert.deepStrictEqual(Buffer.from(await back.arrayBuffer()), JPEG);
    assert.notStrictEqual((await upload(base, token)).json.data.url, url);
  });

  await t.test('the file part may have an empty field name or none at all', async () => {
    for (const disposition of ['form-data; name=""; filename=".dat"', 'form-data; filename=".dat"']) {
      const body = Buffer.concat([
        Buffer.from(`--B0\r\nContent-Disposition: ${disposition}\r\nContent-Type: application/octet-stream\r\n\r\n`),
        JPEG,
        Buffer.from('\r\n--B0--\r\n'),
      ]);
      const res = await call(base, '/api/file/geturl', { token, body, headers: { 'Content-Type': 'multipart/form-data; boundary=B0' } });
      assert.strictEqual(res.status, 200, disposition);
    }
  });

  await t.test('refused: not a JPEG, one byte over the limit, no file, disabled device', async () => {
    const notJpeg = [
      Buffer.from('GIF89a not a jpeg'),
      Buffer.concat([Buffer.from([0xff, 0xd8, 0xff]), Buffer.alloc(64, 7)]),
      JPEG.subarray(0, 200),
      Buffer.from([0xff, 0xd8, 0xff, 0xda, 0x00, 0x02, 0x00]),
    ];
    for (const bytes of notJpeg) assert.strictEqual((await upload(base, token, bytes)).status, 400, bytes.subarray(0, 8).toString('hex'));
    assert.strictEqual((await upload(base, token, Buffer.concat([JPEG, Buffer.alloc(1)]))).status, 413);
    assert.strictEqual((await call(base, '/api/file/geturl', { token, body: new FormData() })).status, 400);
    await admin(base, 'POST', `/devices/${device.deviceId}/disable`);
    assert.strictEqual((await upload(base, token)).status, 403);
  });

  await t.test('only generated upload names are served', async () => {
    for (const name of ['..%2Fdevserver.sqlite', 'admin.key', `${'0'.repeat(32)}.jpg`]) {
      assert.strictEqual((await call(base, `/uploads/${name}`, { method: 'GET' })).status, 404, name);
    }
  });
});
