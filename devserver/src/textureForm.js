'use strict';

const busboy = require('busboy');

// Reads the texture upload: a multipart form whose one file part has an
// empty field name (which multer refuses). The first file part lands in
// req.upload as { buffer, size }; a part over the limit answers 413.
function textureForm(limitBytes) {
  return (req, res, next) => {
    let parser;
    try {
      parser = busboy({ headers: req.headers, limits: { fileSize: limitBytes, files: 1, fields: 10, parts: 11 } });
    } catch (err) {
      err.status = 400;
      next(err);
      return;
    }
    const chunks = [];
    let tooLarge = false;
    parser.on('file', (name, stream) => {
      stream.on('data', (chunk) => chunks.push(chunk));
      stream.on('limit', () => {
        tooLarge = true;
      });
    });
    parser.on('error', (err) => {
      err.status = 400;
      next(err);
    });
    parser.on('close', () => {
      if (tooLarge) {
        res.status(413).json({ statuscode: 413, message: `a texture is at most ${limitBytes} bytes` });
        return;
      }
      const buffer = Buffer.concat(chunks);
      req.upload = chunks.length > 0 ? { buffer, size: buffer.length } : null;
      next();
    });
    req.pipe(parser);
  };
}

module.exports = { textureForm };
