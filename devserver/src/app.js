'use strict';

const crypto = require('node:crypto');
const express = require('express');
const http = require('node:http');
const path = require('node:path');
const fs = require('node:fs');
const multer = require('multer');
const { Store } = require('./Store');
const { ThemeLibrary } = require('./ThemeLibrary');
const { RoomHub } = require('./RoomHub');
const { FaultSwitches } = require('./FaultSwitches');
const { Operator } = require('./Operator');
const { createRestApi } = require('./restApi');
const { createFileRoutes } = require('./fileRoutes');
const { createAdminRoutes } = require('./adminRoutes');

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
    let status = err.status || err.statusCode || 500;
    if (err instanceof multer.MulterError) status = err.code === 'LIMIT_FILE_SIZE' ? 413 : 400;
    if (status >= 500) log(`error on ${req.method} ${req.path}: ${err.stack || err}`);
    res.status(status).json({ statuscode: status, message: status >= 500 ? 'internal error' : err.message });
  };
}

function returnFileRoute(dataDir, configDir) {
  return (req, res) => {
    const stored = RETURNABLE_FILES[req.query.fileName];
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

// The devserver's Express app. Its parts (store, theme library, rooms, fault
// switches, operator) are in app.locals.devserver; the rooms start working once
// createDevServer attached them to an HTTP server.
function createApp({
  dataDir,
  configDir = path.join(DEVSERVER_DIR, 'config'),
  themesDir = DEFAULT_THEMES_DIR,
  testRoutes = false,
  adminKey = process.env.PAGELIFT_ADMIN_KEY,
  allowRemoteAdmin = false,
  publicUrl = null,
  uploadLimit,
  demoCode = process.env.PAGELIFT_DEMO_CODE || null,
  log = (line) => process.stderr.write(`${line}\n`),
}) {
  fs.mkdirSync(dataDir, { recursive: true });
  const store = new Store(dataDir);
  const library = new ThemeLibrary({ themesDir, dataDir, store, log });
  const rooms = new RoomHub({ store, log });
  const faults = new FaultSwitches();
  const operator = new Operator({ store, library, rooms, faults, dataDir, demoCode });
  const key = adminKeyFor(dataDir, adminKey);

  const app = express();
  app.locals.devserver = { store, library, rooms, faults, operator, adminKey: key, demoDevice: operator.seedDemo() };

  app.use('/admin', createAdminRoutes({ operator, faults, store, library, adminKey: key, allowRemote: allowRemoteAdmin }));
  app.use(faults.middleware());
  if (testRoutes) app.use('/_test', require('./testRoutes').createTestRoutes({ dataDir }));
  app.get('/api/values/returnfile', returnFileRoute(dataDir, configDir));
  app.use(createRestApi({ store, library, publicUrl }));
  app.use(createFileRoutes({ store, library, dataDir, publicUrl, uploadLimit }));
  app.get('/tv', (req, res) => res.sendFile(path.join(DEVSERVER_DIR, 'public', 'tv.html')));
  app.use('/tv', express.static(path.join(DEVSERVER_DIR, 'public'), { index: false }));
  app.use(errorHandler(log));
  return app;
}

// An HTTP server for the app with the Socket.IO rooms on "/socket.io/".
function createDevServer(options) {
  const app = createApp(options);
  const server = http.createServer(app);
  const { rooms, store } = app.locals.devserver;
  rooms.attach(server);
  server.on('close', () => {
    store.close();
  });
  return { app, server, parts: app.locals.devserver };
}

module.exports = { createApp, createDevServer, DEFAULT_THEMES_DIR };
