'use strict';

const express = require('express');
const multer = require('multer');

// Shared pieces of the REST routes: form parsing, the response envelope and
// the bearer-token check.

const FORM_LIMITS = { fieldSize: 64 * 1024, fields: 20, files: 0, parts: 20 };

// The app's forms arrive URL-encoded or as multipart form data, depending on
// the HTTP client; both are read into req.body.
const formBody = [
  express.urlencoded({ extended: false, limit: '256kb' }),
  multer({ limits: FORM_LIMITS }).none(),
];

function field(req, name) {
  const value = req.body ? req.body[name] : undefined;
  return typeof value === 'string' ? value : '';
}

function send(res, status, message, data) {
  const body = { statuscode: status, message };
  if (data !== undefined) body.data = data;
  res.status(status).json(body);
}

function bearerToken(req) {
  const match = /^Bearer\s+(\S+)\s*$/i.exec(req.get('authorization') || '');
  return match ? match[1] : '';
}

// Puts the device of the request's bearer token in req.device, or answers 401.
function requireDevice(store) {
  return (req, res, next) => {
    const device = store.deviceByToken(bearerToken(req));
    if (!device) {
      send(res, 401, 'unauthorized', null);
      return;
    }
    req.device = device;
    next();
  };
}

// Where the app reaches this server: a configured public address, or else the
// address the request itself was sent to.
function baseUrlOf(req, publicUrl) {
  return publicUrl || `${req.protocol}://${req.get('host')}`;
}

module.exports = { formBody, field, send, bearerToken, requireDevice, baseUrlOf };
