'use strict';

// Fault switches for the app's failure tests: an operator makes a chosen
// endpoint answer slowly, with HTTP 500, with malformed JSON, with an empty
// body or a null "data", or by dropping the connection, for every request or
// for the next few.

const MODES = ['slow', 'error', 'malformed', 'empty', 'nodata', 'drop'];
const MAX_DELAY_MS = 10 * 60 * 1000;

class FaultSwitches {
  constructor() {
    this.faults = new Map();
  }

  // path: an exact request path, or a prefix ending in "*".
  set({ path, mode, delayMs = 0, times = 0 }) {
    if (typeof path !== 'string' || !path.startsWith('/')) throw new Error('path must start with "/"');
    if (!MODES.includes(mode)) throw new Error(`mode must be one of ${MODES.join(', ')}`);
    const delay = Number(delayMs);
    const count = Number(times);
    if (!Number.isInteger(delay) || delay < 0 || delay > MAX_DELAY_MS) throw new Error('delayMs out of range');
    if (!Number.isInteger(count) || count < 0) throw new Error('times must be a whole number (0: every request)');
    const fault = { path, mode, delayMs: delay, times: count };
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

  static apply(fault, req, res, next) {
    switch (fault.mode) {
      case 'slow':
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
