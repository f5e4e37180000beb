'use strict';

// Fault switches for the app's failure tests: an operator makes a chosen
// endpoint answer slowly, with HTTP 500, with malformed JSON, with an empty
// body or a null "data", by dropping the connection, or by stalling after the
// first bytes of its answer, for every request or for the next few.

const MODES = ['slow', 'error', 'malformed', 'empty', 'nodata', 'drop', 'stall'];
const MAX_DELAY_MS = 10 * 60 * 1000;

class FaultSwitches {
  constructor() {
    this.faults = new Map();
  }

  // path: an exact request path, or a prefix ending in "*".
  // afterBytes: how much of its body a stalled answer sends.
  set({ path, mode, delayMs = 0, times = 0, afterBytes = 0 }) {
    if (typeof path !== 'string' || !path.startsWith('/')) throw new Error('path must start with "/"');
    if (!MODES.includes(mode)) throw new Error(`mode must be one of ${MODES.join(', ')}`);
    const delay = Number(delayMs);
    const count = Number(times);
    if (!Number.isInteger(delay) || delay < 0 || delay > MAX_DELAY_MS) throw new Error('delayMs out of range');
    if (!Number.isInteger(count) || count < 0) throw new Error('times must be a whole number (0: every request)');
    const after = Number(afterBytes);
    if (!Number.isInteger(after) || after < 0) throw new Error('afterBytes must be a whole number');
    const fault = { path, mode, delayMs: delay, times: count, ...(mode === 'stall' ? { afterBytes: after } : {}) };
    this.faults.set(path, fault);
    return fault;
  }

  clear(path) {
    if (path) this.faults.delete(path);
    else this.faults.clear();
  }

  list() {
    return [...this.faults.values()];
  }

  // Takes one use of the fault that matches the path, if any.
  take(requestPath) {
    const fault = this.faults.get(requestPath)
      || this.list().find((f) => f.path.endsWith('*') && requestPath.startsWith(f.path.slice(0, -1)));
    if (!fault) return null;
    if (fault.times > 0) {
      fault.times -= 1;
      if (fault.times === 0) this.faults.delete(fault.path);
    }
    return fault;
  }

  middleware() {
    return (req, res, next) => {
      const fault = this.take(req.path);
      if (!fault) {
        next();
        return;
      }
      setTimeout(() => FaultSwitches.apply(fault, req, res, next), fault.delayMs);
    };
  }

  // The answer goes out as usual, headers and all, but only the first `limit`
  // bytes of its body: the rest is swallowed and the answer never ends, so
  // the client holds an open connection that has gone quiet, until it leaves.
  static stallAfter(res, limit) {
    const write = res.write.bind(res);
    let sent = 0;
    const pass = (chunk, encoding) => {
      if (sent >= limit && res.headersSent) return;
      const bytes = chunk == null ? Buffer.alloc(0)
        : Buffer.isBuffer(chunk) ? chunk : Buffer.from(chunk, typeof encoding === 'string' ? encoding : 'utf8');
      const part = bytes.subarray(0, limit - sent);
      sent += part.length;
      write(part);
    };
    res.write = (chunk, encoding, callback) => {
      pass(chunk, encoding);
      const done = typeof encoding === 'function' ? encoding : callback;
      if (typeof done === 'function') process.nextTick(done);
      return true;
    };
    res.end = (chunk, encoding) => {
      pass(typeof chunk === 'function' ? null : chunk, encoding);
      return res;
    };
  }

  static apply(fault, req, res, next) {
    switch (fault.mode) {
      case 'slow':
        next();
        break;
      case 'stall':
        FaultSwitches.stallAfter(res, fault.afterBytes);
        next();
        break;
      case 'error':
        res.status(500).json({ statuscode: 500, message: 'injected fault' });
        break;
      case 'malformed':
        res.status(200).type('application/json').send('{"statuscode":200,"data":{"device":');
        break;
      case 'empty':
        res.status(200).end();
        break;
      case 'nodata':
        res.status(200).json({ statuscode: 200, message: 'injected fault', data: null });
        break;
      default:
        req.socket.destroy();
    }
  }
}

module.exports = { FaultSwitches, FAULT_MODES: MODES };
