'use strict';

const busboy = require('busboy');
const express = require('express');

// Endpoints for the app's own HTTP tests and benchmarks; mounted under /_test
// only when the server is started with --test-routes.
//
//   GET  /ping                      "pong"
//   GET  /bytes?n=&stallAfter=&chunked=1
//                                   n bytes (byte i is i % 251) with Content-Length
//                                   unless chunked=1; with stallAfter=k, k bytes
//                                   are sent and the answer then hangs until the
//                                   client goes away
//   GET  /slow?ms=                  "slow" after ms milliseconds
//   GET  /held?name=                "held" once the test releases `name`, so a
//                                   test decides when a slow answer comes
//   ANY  /release?name=             answers every request held under `name`;
//                                   the body is how many there were
//   ANY  /echo?setHeader=Name:Value the request as JSON (method, path, query,
//                                   headers, body in base64); each setHeader
//                                   becomes a response header
//   POST /form                      a URL-encoded or multipart body parsed by the
//                                   server: fields in order, files with bytes
//   ANY  /status/:code              that status, body "status <code>"
//   ANY  /redirect?status=&to=      a redirect (301, 302, 303, 307 or 308) to `to`

const MAX_BYTES = 1024 * 1024 * 1024;
const MAX_DELAY_MS = 10 * 60 * 1000;
const PATTERN_PERIOD = 251;
// A whole number of periods, so every chunk starts the pattern afresh.
const PATTERN = Buffer.from(Array.from({ length: PATTERN_PERIOD * 4096 }, (_, i) => i % PATTERN_PERIOD));

function wholeNumber(value, fallback, max) {
  if (value === undefined) return fallback;
  const n = Number(value);
  return Number.isInteger(n) && n >= 0 && n <= max ? n : NaN;
}

function sendBytes(req, res) {
  const total = wholeNumber(req.query.n, NaN, MAX_BYTES);
  const stallAfter = wholeNumber(req.query.stallAfter, total, MAX_BYTES);
  if (Number.isNaN(total) || Number.isNaN(stallAfter)) return res.status(400).send('bad n or stallAfter');
  res.status(200).type('application/octet-stream');
  if (req.query.chunked !== '1') res.setHeader('Content-Length', String(total));
  const end = Math.min(total, stallAfter);
  let sent = 0;
  const pump = () => {
    while (sent < end) {
      const size = Math.min(PATTERN.length, end - sent);
      sent += size;
      if (!res.write(size === PATTERN.length ? PATTERN : PATTERN.subarray(0, size))) return res.once('drain', pump);
    }
    if (end === total) res.end();
    else res.flushHeaders();
  };
  pump();
}

function slow(req, res) {
  const ms = wholeNumber(req.query.ms, 1000, MAX_DELAY_MS);
  if (Number.isNaN(ms)) return res.status(400).send('bad ms');
  const timer = setTimeout(() => res.type('text/plain').send('slow'), ms);
  res.on('close', () => clearTimeout(timer));
}

// Requests waiting for their release, by name.
const held = new Map();

function hold(req, res) {
  const name = String(req.query.name || '');
  if (!held.has(name)) held.set(name, new Set());
  held.get(name).add(res);
  res.on('close', () => held.get(name)?.delete(res));
}

function release(req, res) {
  const name = String(req.query.name || '');
  const waiting = held.get(name) || new Set();
  held.delete(name);
  for (const answer of waiting) answer.type('text/plain').send('held');
  res.type('text/plain').send(String(waiting.size));
}

function echo(req, res) {
  const wanted = [].concat(req.query.setHeader || []);
  for (const header of wanted) {
    const at = header.indexOf(':');
    if (at > 0) res.setHeader(header.slice(0, at).trim(), header.slice(at + 1).trim());
  }
  const body = Buffer.isBuffer(req.body) ? req.body : Buffer.alloc(0);
  res.json({
    method: req.method,
    path: req.path,
    query: req.query,
    headers: req.headers,
    bodyLength: body.length,
    bodyBase64: body.toString('base64'),
  });
}

function form(req, res, next) {
  let parser;
  try {
    parser = busboy({ headers: req.headers, limits: { fileSize: 64 * 1024 * 1024 } });
  } catch (err) {
    return res.status(400).json({ error: err.message });
  }
  const fields = [];
  const files = [];
  parser.on('field', (name, value) => fields.push({ name, value }));
  parser.on('file', (name, stream, info) => {
    const chunks = [];
    stream.on('data', (chunk) => chunks.push(chunk));
    stream.on('end', () => files.push({
      name,
      fileName: info.filename,
      contentType: info.mimeType,
      base64: Buffer.concat(chunks).toString('base64'),
    }));
  });
  parser.on('error', next);
  parser.on('close', () => res.json({ contentType: req.headers['content-type'], fields, files }));
  req.pipe(parser);
}

function status(req, res) {
  const code = Number(req.params.code);
  if (!Number.isInteger(code) || code < 200 || code > 599) return res.status(400).send('bad status');
  res.status(code).type('text/plain').send(`status ${code}`);
}

function redirect(req, res) {
  const code = Number(req.query.status);
  if (![301, 302, 303, 307, 308].includes(code) || typeof req.query.to !== 'string') return res.status(400).send('bad status or to');
  res.redirect(code, req.query.to);
}

function createTestRoutes() {
  const router = express.Router();
  router.get('/ping', (req, res) => res.type('text/plain').send('pong'));
  router.get('/bytes', sendBytes);
  router.get('/slow', slow);
  router.get('/held', hold);
  router.all('/release', release);
  router.all('/echo', express.raw({ type: () => true, limit: '64mb' }), echo);
  router.post('/form', form);
  router.all('/status/:code', status);
  router.all('/redirect', redirect);
  return router;
}

module.exports = { createTestRoutes };
