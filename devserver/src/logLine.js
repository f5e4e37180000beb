'use strict';

// Text from a client put into a log line: one line, and short, so that a
// client can neither forge log lines nor flood the log.
const LOG_TEXT_MAX = 200;

function cut(text, max = LOG_TEXT_MAX) {
  const flat = String(text).replace(/[\u0000-\u001f\u007f]+/g, ' ');
  return flat.length > max ? `${flat.slice(0, max)}…` : flat;
}

module.exports = { cut };
