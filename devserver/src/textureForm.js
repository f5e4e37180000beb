'use strict';

const busboy = require('busboy');
const { formError } = require('./http');

// Reads the texture upload: a multipart form whose one file part has an
// empty field name (which multer refuses). The first file part lands in
// req.upload as { buffer, size }. A part of exactly the limit is accepted;
// one byte more answers 413 at once and the rest of the body is not read.
// A broken form answers 400; a client that goes away mid-upload costs only
// its own request.
function textureForm(limitBytes) {
  return (req, res, next) => {
    let parser;
    try {
      // One byte over the limit tells "exactly the limit" from "too large".
      parser = busboy({ headers: req.headers, limits: { fileSize: limitBytes + 1, files: 1, fields: 10, parts: 11 } });
    } catch (err) {
      next(formError(err.message));
      return;
    }
    const chunks = [];
    let received = 0;
    let settled = false;
    const finish = (err) => {
      if (settled) return;
      settled = true;
      req.unpipe(parser);
      parser.removeAllListeners('close');
      if (err) {
        // The unread rest of the body is not wanted: the connection ends with the answer.
        res.set('Connection', 'close');
        next(err);
        return;
      }
      const buffer = Buffer.concat(chunks);
      req.upload = chunks.length > 0 ? { buffer, size: buffer.length } : null;
      next();
    };
    parser.on('file', (name, stream) => {
      stream.on('error', (err) => finish(formError(err.message)));
      stream.on('data', (chunk) => {
        received += chunk.length;
        if (received > limitBytes) finish(formError(`a texture is at most ${limitBytes} bytes`, 413));
        else chunks.push(chunk);
      });
    });
    parser.on('error', (err) => finish(formError(err.message)));
    parser.on('close', () => finish());
    req.on('close', () => {
      if (!req.complete) finish(formError('the request broke off'));
    });
    req.pipe(parser);
  };
}

module.exports = { textureForm };
