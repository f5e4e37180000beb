'use strict';

const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const express = require('express');
const { send, bearerToken, requireDevice, baseUrlOf } = require('./http');
const { textureForm } = require('./textureForm');

// Texture uploads and the files the app and the big screen fetch: uploaded
// textures, theme package files and theme thumbnails. Files are found through
// the theme library or by generated names, never by a path from the request;
// sendFile answers with Content-Length and honours byte ranges.

const UPLOAD_NAME = /^[0-9a-f]{32}\.jpg$/;
const JPEG_MAGIC = Buffer.from([0xff, 0xd8, 0xff]);
const DEFAULT_UPLOAD_LIMIT = 8 * 1024 * 1024;

function isJpeg(buffer) {
  return buffer.length > JPEG_MAGIC.length && buffer.subarray(0, JPEG_MAGIC.length).equals(JPEG_MAGIC);
}

function uploadUrl(base, name) {
  return `${base}/uploads/${name}`;
}

function createFileRoutes({ store, library, dataDir, publicUrl, uploadLimit = DEFAULT_UPLOAD_LIMIT }) {
  const router = express.Router();
  const uploadsDir = path.join(dataDir, 'uploads');
  fs.mkdirSync(uploadsDir, { recursive: true });
  const auth = requireDevice(store);

  // One JPEG part, whatever its field and file name (the app sends an empty
  // field name and ".dat"); it is stored under a generated name.
  router.post('/api/file/geturl', auth, textureForm(uploadLimit), (req, res) => {
    if (req.device.status === 'disabled') {
      send(res, 403, 'device is disabled');
      return;
    }
    const file = req.upload;
    if (!file || !isJpeg(file.buffer)) {
      send(res, 400, 'expected one JPEG file');
      return;
    }
    const name = `${crypto.randomBytes(16).toString('hex')}.jpg`;
    fs.writeFileSync(path.join(uploadsDir, name), file.buffer);
    store.addUpload(name, req.device.deviceId, file.size);
    send(res, 200, 'success', { url: uploadUrl(baseUrlOf(req, publicUrl), name) });
  });

  router.get('/uploads/:name', (req, res) => {
    if (!UPLOAD_NAME.test(req.params.name) || !store.upload(req.params.name)) {
      send(res, 404, 'not found');
      return;
    }
    res.sendFile(path.join(uploadsDir, req.params.name), { headers: { 'Content-Type': 'image/jpeg', 'X-Content-Type-Options': 'nosniff' } });
  });

  router.get('/files/themes/:themeId/thumbnail', (req, res) => {
    const theme = library.find(req.params.themeId);
    if (!theme || !theme.thumbnailPath) {
      send(res, 404, 'not found');
      return;
    }
    res.sendFile(theme.thumbnailPath);
  });

  // Package files need the token of a device whose account owns the theme.
  router.get('/files/themes/:themeId/:version/:fileName', (req, res, next) => {
    const device = store.deviceByToken(bearerToken(req));
    const themeId = Number(req.params.themeId);
    const owned = device && store.ownedThemeIds(device.accountId).includes(themeId);
    const file = owned ? library.packageFile(themeId, req.params.version, req.params.fileName) : null;
    if (!device) send(res, 401, 'unauthorized', null);
    else if (!file) send(res, 404, 'not found');
    else res.sendFile(file.absPath, { headers: { 'Content-Type': 'application/octet-stream' } }, (err) => err && next(err));
  });

  return router;
}

module.exports = { createFileRoutes, isJpeg, UPLOAD_NAME };
