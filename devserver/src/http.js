'use strict';

const express = require('express');
const multer = require('multer');

// Shared pieces of the REST routes: form parsing, the response envelope and
// the bearer-token check.

const FORM_LIMITS = { fieldSize: 64 * 1024, fields: 20, files: 0, parts: 20 };

// A form the server refuses to read: answered with its status and logged in
// one line by the error handler.
function formError(message, status = 400) {
  const err = new Error(message);
  err.status = status;
  err.formError = true;
  return err;
}

// A parser's failure is the client's fault: a 4xx answer (400 unless the
// parser named a better one, such as 413) and one log line, never a 500.
function clientErrors(parser) {
  return (req, res, next) => parser(req, res, (err) => {
    if (!err) {
      next();
      return;
    }
    let status = err.status >= 400 && err.status < 500 ? err.status : 400;
    if (err.code === 'LIMIT_FILE_SIZE') status = 413;
    next(formError(err.message, status));
  });
}

// The app's forms arrive URL-encoded or as multipart form data, depending on
// the HTTP client; both are read into req.body, up to `limitBytes` of body.
function formBodyOf(limitBytes) {
  return [
    clientErrors(express.urlencoded({ extended: false, limit: limitBytes })),
    clientErrors(multer({ limits: { ...FORM_LIMITS, fieldSize: Math.min(FORM_LIMITS.fieldSize, limitBytes) } }).none()),
  ];
}

const formBody = formBodyOf(256 * 1024);

// The address a request came from (the devserver trusts no proxy headers).
function clientAddress(req) {
  return req.socket.remoteAddress || '';
}

function tooMany(res, waitMs) {
  res.set('Retry-After', String(Math.max(1, Math.ceil(waitMs / 1000))));
  send(res, 429, 'too many requests, try again later', {});
}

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

module.exports = { formBody, formBodyOf, formError, clientErrors, clientAddress, tooMany, field, send, bearerToken, requireDevice };
