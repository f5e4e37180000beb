'use strict';

const express = require('express');
const { formBody, formBodyOf, field, send, bearerToken, requireDevice, clientAddress, tooMany } = require('./http');
const { deviceRecord, themeRecord, accountContent } = require('./ContentDocuments');

// The app's REST endpoints: device login, token check and logout, the current
// theme of the device's pack, the account content and theme list, and the
// remote log. All take POST forms. Login attempts are limited per address
// (see AttemptLimiter); the remote log per address and by size.

const LOG_FIELD_MAX = 10000;
const LOG_BODY_MAX = 64 * 1024;

function createRestApi({ store, library, publicBase, logins, logRate }) {
  const router = express.Router();
  const auth = requireDevice(store);

  const ownedThemes = (device) => store.ownedThemeIds(device.accountId).map((id) => library.theme(id)).filter(Boolean);

  router.post('/api/auth/logindevice', formBody, (req, res) => {
    const address = clientAddress(req);
    const waitMs = logins.waitMs(address);
    if (waitMs > 0) {
      tooMany(res, waitMs);
      return;
    }
    const device = store.deviceByLoginCode(field(req, 'code').trim().toUpperCase());
    if (!device) {
      logins.failed(address);
      send(res, 400, 'invalid code', {});
      return;
    }
    logins.succeeded(address);
    if (device.status === 'disabled') {
      send(res, 400, 'device is disabled', { device: deviceRecord(device) });
      return;
    }
    const type = field(req, 'deviceType').slice(0, 32);
    if (type) store.setDeviceType(device.deviceId, type);
    const token = store.issueToken(device.deviceId);
    send(res, 200, 'success', { device: deviceRecord(store.device(device.deviceId), token) });
  });

  // The token to check comes in the form; the header carries the same one.
  router.post('/api/auth/checktoken', formBody, (req, res) => {
    const token = field(req, 'token') || bearerToken(req);
    const device = store.deviceByToken(token);
    if (!device) send(res, 401, 'unauthorized', null);
    else if (device.status === 'disabled') send(res, 400, 'device is disabled', deviceRecord(device, token));
    else send(res, 200, 'success', deviceRecord(device, token));
  });

  router.post('/api/auth/logoutdeviceapp', auth, formBody, (req, res) => {
    if (field(req, 'deviceId') !== req.device.deviceId) {
      send(res, 403, 'a device can only log itself out');
      return;
    }
    store.revokeTokens(req.device.deviceId);
    send(res, 200, 'success');
  });

  // The app strips the square brackets around this answer before reading it.
  router.post('/api/theme/appgetcurrenttheme', auth, (req, res) => {
    const { currentThemeId } = store.pack(req.device.packId);
    const owned = store.ownedThemeIds(req.device.accountId).includes(currentThemeId);
    const theme = owned ? library.theme(currentThemeId) : null;
    const body = { statuscode: 200, message: 'success', data: theme ? themeRecord(publicBase(), theme) : null };
    res.type('application/json').send(`[${JSON.stringify(body)}]`);
  });

  router.post('/api/theme/appsetcurrenttheme', auth, formBody, (req, res) => {
    if (req.device.status === 'disabled') {
      send(res, 403, 'device is disabled');
      return;
    }
    const text = field(req, 'themeId');
    const themeId = /^\d{1,9}$/.test(text) ? Number(text) : NaN;
    if (!ownedThemes(req.device).some((t) => t.themeId === themeId)) {
      send(res, 400, 'the account does not own this theme');
      return;
    }
    store.setCurrentTheme(req.device.packId, themeId);
    send(res, 200, 'success');
  });

  router.post('/api/account/getcontentbyaccountapp', auth, (req, res) => {
    const account = store.account(req.device.accountId);
    send(res, 200, 'success', accountContent(publicBase(), account, ownedThemes(req.device)));
  });

  // Paged like a data table: "start" and "length" pick the page.
  router.post('/api/theme/getthemebycurrentacc', auth, formBody, (req, res) => {
    const themes = ownedThemes(req.device);
    const start = Math.max(0, Number.parseInt(field(req, 'start'), 10) || 0);
    const length = Number.parseInt(field(req, 'length'), 10);
    const page = themes.slice(start, length > 0 ? start + length : undefined);
    const base = publicBase();
    res.status(200).json({
      statuscode: 200,
      message: 'success',
      draw: Number.parseInt(field(req, 'draw'), 10) || 0,
      recordsTotal: themes.length,
      recordsFiltered: themes.length,
      data: page.map((t) => themeRecord(base, t)),
    });
  });

  const logLimit = (req, res, next) => (logRate.take(clientAddress(req)) ? next() : tooMany(res, 1000));
  router.post('/api/log/insert', logLimit, formBodyOf(LOG_BODY_MAX), (req, res) => {
    const [code, type, content] = ['code', 'type', 'content'].map((name) => field(req, name).slice(0, LOG_FIELD_MAX));
    store.addLogEntry(code, type, content);
    send(res, 200, 'success');
  });

  return router;
}

module.exports = { createRestApi };
