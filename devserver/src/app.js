'use strict';

const crypto = require('node:crypto');
const express = require('express');
const http = require('node:http');
const https = require('node:https');
const os = require('node:os');
const path = require('node:path');
const fs = require('node:fs');
const { Store } = require('./Store');
const { cut } = require('./logLine');
const { ThemeLibrary } = require('./ThemeLibrary');
const { RoomHub } = require('./RoomHub');
const { FaultSwitches } = require('./FaultSwitches');
const { Operator } = require('./Operator');
const { createRestApi } = require('./restApi');
const { createFileRoutes } = require('./fileRoutes');
const { createAdminRoutes } = require('./adminRoutes');
const { createScreenRoutes } = require('./screenRoutes');
const { AttemptLimiter } = require('./AttemptLimiter');
const { RateLimiter } = require('./RateLimiter');

const DEVSERVER_DIR = path.join(__dirname, '..');
const DEFAULT_THEMES_DIR = path.join(DEVSERVER_DIR, 'fixtures', 'themes');

// Files the app may ask for through /api/values/returnfile, by the name it
// sends. Only these names are served: a name never becomes a path by itself.
const RETURNABLE_FILES = {
  'Themes_ColorImage_Media_Textures_config.txt': 'game-config.json',
};

// The admin key: the configured one, else the one kept in the data folder,
// made on first start and readable only by its owner.
function adminKeyFor(dataDir, configured) {
  if (configured) return configured;
  const file = path.join(dataDir, 'admin.key');
  if (!fs.existsSync(file)) fs.writeFileSync(file, crypto.randomBytes(24).toString('base64url'), { mode: 0o600 });
  return fs.readFileSync(file, 'utf8').trim();
}

function errorHandler(log) {
  // Express recognises an error handler by its four parameters.
  // eslint-disable-next-line no-unused-vars
  return (err, req, res, next) => {
    // A client that went away during the answer (an app killed in a
    // download): nothing more can be sent.
    if (res.headersSent) {
      log(`${req.method} ${req.path} ended early: ${cut(err.message)}`);
      res.destroy();
      return;
    }
    const status = err.status || err.statusCode || 500;
    if (err.formError) log(`form refused on ${req.method} ${req.path}: ${cut(err.message)}`);
    else if (status >= 500) log(`error on ${req.method} ${req.path}: ${err.stack || err}`);
    res.status(status).json({ statuscode: status, message: status >= 500 ? 'internal error' : err.message });
  };
}

function returnFileRoute(dataDir, configDir) {
  return (req, res) => {
    const name = req.query.fileName;
    const stored = typeof name === 'string' && Object.hasOwn(RETURNABLE_FILES, name) ? RETURNABLE_FILES[name] : null;
    if (!stored) {
      res.status(404).json({ statuscode: 404, message: 'file not found' });
      return;
    }
    // A copy in the data folder (written by the operator) wins over the default.
    const override = path.join(dataDir, stored);
    const file = fs.existsSync(override) ? override : path.join(configDir, stored);
    res.type('text/plain').send(fs.readFileSync(file));
  };
}

// The address written into answers: the configured public base URL, else the
// address the server listens on (set by createDevServer), never the Host
// header of a request.
function publicAddress(publicUrl) {
  const address = { configured: publicUrl ? publicUrl.replace(/\/+$/, '') : null, listening: 'http://127.0.0.1' };
  return { address, base: () => address.configured || address.listening };
}

// The URL of a listening server; for a wildcard address, the machine's first
// external IPv4 address, which is what devices on the venue's network reach.
function listeningUrl(server, scheme) {
  const { address, family, port } = server.address();
  let host = address;
  if (address === '0.0.0.0' || address === '::') {
    const external = Object.values(os.networkInterfaces()).flat().find((i) => i.family === 'IPv4' && !i.internal);
    host = external ? external.address : '127.0.0.1';
  } else if (family === 'IPv6') {
    host = `[${address}]`;
  }
  return `${scheme}://${host}:${port}`;
}

// The devserver's Express app. Its parts (store, theme library, rooms, fault
// switches, operator) are in app.locals.devserver; the rooms start working once
// createDevServer attached them to an HTTP server. `now` is the clock of the
// limits (tests pass their own).
function createApp({
  dataDir,
  configDir = path.join(DEVSERVER_DIR, 'config'),
  themesDir = DEFAULT_THEMES_DIR,
  testRoutes = false,
  adminKey = process.env.PAGELIFT_ADMIN_KEY,
  allowRemoteAdmin = false,
  publicUrl = null,
  uploadLimit,
  uploadQuota,
  demoCode = process.env.PAGELIFT_DEMO_CODE || null,
  now = Date.now,
  log = (line) => process.stderr.write(`${line}\n`),
}) {
  fs.mkdirSync(dataDir, { recursive: true, mode: 0o700 });
  const store = new Store(dataDir);
  const library = new ThemeLibrary({ themesDir, dataDir, store, log });
  const urls = publicAddress(publicUrl);
  const rooms = new RoomHub({ store, publicBase: urls.base, now, log });
  const faults = new FaultSwitches();
  const operator = new Operator({ store, library, rooms, faults, dataDir, demoCode });
  const key = adminKeyFor(dataDir, adminKey);

  const app = express();
  app.locals.devserver = {
    store, library, rooms, faults, operator, adminKey: key, demoDevice: operator.seedDemo(), urls: urls.address, publicBase: urls.base,
  };
  const logins = new AttemptLimiter({ now });
  const logRate = new RateLimiter({ burst: 200, perSecond: 5, now });

  app.use('/admin', createAdminRoutes({ operator, faults, store, library, adminKey: key, allowRemote: allowRemoteAdmin }));
  app.use(faults.middleware());
  if (testRoutes) app.use('/_test', require('./testRoutes').createTestRoutes({ dataDir }));
  app.get('/api/values/returnfile', returnFileRoute(dataDir, configDir));
  app.use(createRestApi({ store, library, publicBase: urls.base, logins, logRate }));
  app.use(createFileRoutes({ store, library, dataDir, publicBase: urls.base, uploadLimit, uploadQuota }));
  app.use(createScreenRoutes({ store, library, log }));
  app.use(errorHandler(log));
  return app;
}

// An HTTP server for the app with the Socket.IO rooms on "/socket.io/"; HTTPS
// (and WSS) when given a certificate and its key (PEM text or buffers).
function createDevServer(options) {
  const app = createApp(options);
  const { tlsCert, tlsKey } = options;
  if (Boolean(tlsCert) !== Boolean(tlsKey)) throw new Error('TLS needs both a certificate and its key');
  const server = tlsCert ? https.createServer({ cert: tlsCert, key: tlsKey }, app) : http.createServer(app);
  const { rooms, store, urls } = app.locals.devserver;
  server.on('listening', () => {
    urls.listening = listeningUrl(server, tlsCert ? 'https' : 'http');
  });
  rooms.attach(server);
  server.on('close', () => {
    store.close();
  });
  return { app, server, parts: app.locals.devserver };
}

module.exports = { createApp, createDevServer, DEFAULT_THEMES_DIR };
