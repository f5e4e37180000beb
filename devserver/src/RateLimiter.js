'use strict';

// A token bucket per key (a client address, a socket): up to `burst` at once,
// refilled at `perSecond`. take() answers whether the key may go on.
const MAX_KEYS = 10000;

class RateLimiter {
  constructor({ burst, perSecond, now = Date.now }) {
    Object.assign(this, { burst, perSecond, now });
    this.buckets = new Map();
  }

  take(key) {
    const t = this.now();
    if (!this.buckets.has(key) && this.buckets.size >= MAX_KEYS) this.sweep(t);
    const bucket = this.buckets.get(key) || { tokens: this.burst, at: t };
    bucket.tokens = Math.min(this.burst, bucket.tokens + ((t - bucket.at) / 1000) * this.perSecond);
    bucket.at = t;
    this.buckets.set(key, bucket);
    if (bucket.tokens < 1) return false;
    bucket.tokens -= 1;
    return true;
  }

  forget(key) {
    this.buckets.delete(key);
  }

  // Full buckets say nothing that a new one would not.
  sweep(t) {
    for (const [key, bucket] of this.buckets) {
      if (bucket.tokens + ((t - bucket.at) / 1000) * this.perSecond >= this.burst) this.buckets.delete(key);
    }
  }
}

module.exports = { RateLimiter };
