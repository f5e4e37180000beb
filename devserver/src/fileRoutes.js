'use strict';

const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const express = require('express');
const { send, bearerToken, requireDevice } = require('./http');
const { textureForm } = require('./textureForm');

// Texture uploads and the files the app and the big screen fetch: uploaded
// textures, theme package files and theme thumbnails. Files are found through
// the theme library or by generated names, never by a path from the request;
// sendFile answers with Content-Length and honours byte ranges.

const UPLOAD_NAME = /^[0-9a-f]{32}\.jpg$/;
const DEFAULT_UPLOAD_LIMIT = 8 * 1024 * 1024;
// Uploads kept at most, in bytes; the oldest go first.
const DEFAULT_UPLOAD_QUOTA = 512 * 1024 * 1024;
const SOI = 0xd8;
const SOS = 0xda;

// A start-of-frame marker (baseline, progressive, ...), which carries the size.
function isFrameMarker(marker) {
  return marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;
}

// A JPEG header: the start-of-image marker, then whole marker segments up to
// the start of scan, among them a frame header with a width and a height.
function isJpeg(buffer) {
  if (buffer.length < 4 || buffer[0] !== 0xff || buffer[1] !== SOI) return false;
  let at = 2;
  let framed = false;
  while (at + 4 <= buffer.length) {
    if (buffer[at] !== 0xff) return false;
    const marker = buffer[at + 1];
    if (marker === 0xff) {
      at += 1; // a fill byte
    } else {
      const length = buffer.readUInt16BE(at + 2);
      if (length < 2 || at + 2 + length > buffer.length) return false;
      if (marker === SOS) return framed;
      if (isFrameMarker(marker)) {
        if (length < 8 || buffer.readUInt16BE(at + 5) === 0 || buffer.readUInt16BE(at + 7) === 0) return false;
        framed = true;
      }
      at += 2 + length;
    }
  }
  return false;
}

function uploadUrl(base, name) {
  return `${base}/uploads/${name}`;
}

// Drops the oldest uploads until the kept ones fit the quota.
function pruneUploads(store, uploadsDir, quota) {
  for (const name of store.uploadsBeyond(quota)) {
    fs.rmSync(path.join(uploadsDir, name), { force: true });
    store.removeUpload(name);
  }
}

function createFileRoutes({
  store, library, dataDir, publicBase, uploadLimit = DEFAULT_UPLOAD_LIMIT, uploadQuota = DEFAULT_UPLOAD_QUOTA,
}) {
  const router = express.Router();
  const uploadsDir = path.join(dataDir, 'uploads');
  fs.mkdirSync(uploadsDir, { recursive: true, mode: 0o700 });
  fs.chmodSync(uploadsDir, 0o700);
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
    fs.writeFileSync(path.join(uploadsDir, name), file.buffer, { mode: 0o600 });
    store.addUpload(name, req.device.deviceId, file.size);
    pruneUploads(store, uploadsDir, uploadQuota);
    send(res, 200, 'success', { url: uploadUrl(publicBase(), name) });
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
