'use strict';

// Failed attempts per client address, with a wait that grows with each
// failure past the free ones: 1 s, 2 s, 4 s ... up to maxDelayMs. A success
// forgets the address; so does a quiet spell of forgetMs. While an address
// must wait, every attempt from it is refused, the right one too.
const MAX_ADDRESSES = 10000;

class AttemptLimiter {
  constructor({ freeFailures = 10, baseDelayMs = 1000, maxDelayMs = 5 * 60 * 1000, forgetMs = 15 * 60 * 1000, now = Date.now } = {}) {
    Object.assign(this, { freeFailures, baseDelayMs, maxDelayMs, forgetMs, now });
    this.failures = new Map();
  }

  // Milliseconds the address must still wait, 0 when it may try.
  waitMs(address) {
    const entry = this.entry(address);
    return entry ? Math.max(0, entry.until - this.now()) : 0;
  }

  failed(address) {
    if (this.failures.size >= MAX_ADDRESSES) this.sweep();
    const entry = this.entry(address) || { count: 0, until: 0, last: 0 };
    entry.count += 1;
    entry.last = this.now();
    const over = entry.count - this.freeFailures;
    entry.until = over > 0 ? entry.last + Math.min(this.maxDelayMs, this.baseDelayMs * 2 ** Math.min(over - 1, 30)) : 0;
    this.failures.set(address, entry);
  }

  succeeded(address) {
    this.failures.delete(address);
  }

  sweep() {
    for (const address of [...this.failures.keys()]) this.entry(address);
  }

  entry(address) {
    const entry = this.failures.get(address);
    if (entry && this.now() - entry.last > this.forgetMs + this.maxDelayMs) {
      this.failures.delete(address);
      return null;
    }
    return entry || null;
  }
}

module.exports = { AttemptLimiter };
