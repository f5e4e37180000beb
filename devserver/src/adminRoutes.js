'use strict';

const crypto = require('node:crypto');
const express = require('express');
const multer = require('multer');
const { OperatorError } = require('./Operator');
const { clientErrors } = require('./http');

// The operator's HTTP API under /admin (the command-line tool bin/admin.js
// speaks it). Requests must come from the loopback interface, unless remote
// administration was switched on, and carry the admin key in "X-Admin-Key".

const LOOPBACK = new Set(['127.0.0.1', '::1', '::ffff:127.0.0.1']);
const PUBLISH_FILE_LIMIT = 512 * 1024 * 1024;

function sameKey(given, expected) {
  const a = crypto.createHash('sha256').update(String(given)).digest();
  const b = crypto.createHash('sha256').update(String(expected)).digest();
  return crypto.timingSafeEqual(a, b);
}

function guard({ adminKey, allowRemote }) {
  return (req, res, next) => {
    if (!allowRemote && !LOOPBACK.has(req.socket.remoteAddress)) {
      res.status(403).json({ error: 'the admin API answers on the loopback interface only' });
    } else if (!sameKey(req.get('x-admin-key') || '', adminKey)) {
      res.status(401).json({ error: 'missing or wrong admin key' });
    } else {
      next();
    }
  };
}

// Runs an operator action and answers with its result as JSON.
function action(fn) {
  return (req, res) => {
    try {
      res.json(fn(req.body || {}, req) ?? {});
    } catch (err) {
      if (!(err instanceof OperatorError)) throw err;
      res.status(err.status).json({ error: err.message });
    }
  };
}

function createAdminRoutes({ operator, faults, store, library, adminKey, allowRemote = false }) {
  const router = express.Router();
  router.use(guard({ adminKey, allowRemote }), express.json({ limit: '64kb' }));
  const publishForm = clientErrors(multer({ storage: multer.memoryStorage(), limits: { fileSize: PUBLISH_FILE_LIMIT, files: 50 } }).array('files'));

  router.get('/state', action(() => operator.state()));
  router.get('/logs', action(() => ({ entries: store.logEntries() })));
  router.post('/accounts', action((b) => operator.createAccount(b)));
  router.post('/accounts/:accountId/themes', action((b, req) => operator.giveTheme(req.params.accountId, b.theme)));
  router.post('/devices', action((b) => operator.createDevice(b)));
  router.post('/devices/:deviceId/code', action((b, req) => (b.code
    ? operator.setLoginCode(req.params.deviceId, b.code)
    : operator.renewLoginCode(req.params.deviceId))));
  router.post('/packs/:packId/screen-keys', action((b, req) => operator.issueScreenKey(req.params.packId, b)));
  router.delete('/packs/:packId/screen-keys', action((b, req) => operator.revokeScreenKeys(req.params.packId)));
  router.post('/devices/:deviceId/disable', action((b, req) => operator.disableDevice(req.params.deviceId)));
  router.post('/devices/:deviceId/enable', action((b, req) => operator.enableDevice(req.params.deviceId)));
  router.post('/devices/:deviceId/logout', action((b, req) => operator.logoutDevice(req.params.deviceId)));
  router.post('/drawings/hide', action((b) => operator.hideDrawing(b.drawing)));
  router.post('/devices/:deviceId/theme', action((b, req) => operator.setCurrentTheme(req.params.deviceId, b.theme)));
  router.post('/themes/reload', action(() => {
    library.reload();
    return operator.state().themes;
  }));
  router.post('/themes/:theme/versions', publishForm, action((b, req) => operator.publishVersion(
    req.params.theme,
    b,
    (req.files || []).map((f) => ({ fileName: f.originalname, buffer: f.buffer })),
  )));
  router.post('/faults', action((b) => {
    try {
      return faults.set(b);
    } catch (err) {
      throw new OperatorError(400, err.message);
    }
  }));
  router.delete('/faults', action((b, req) => {
    faults.clear(b.path || req.query.path);
    return { faults: faults.list() };
  }));
  router.post('/reset', action((b) => operator.reset({ demoCode: b.demoCode })));

  return router;
}

module.exports = { createAdminRoutes };
