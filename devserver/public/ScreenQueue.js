'use strict';

// The big screen's line of drawings: at most `slots` are on screen at once,
// each for `showMs`; the others wait in the order they came. Times are
// milliseconds of one clock passed in by the caller, so the page uses its own
// and the tests a made-up one. Loaded by the page as a plain script and by
// node as a module.
(function define(root) {
  class ScreenQueue {
    constructor({ slots, showMs }) {
      this.slots = Math.max(1, slots);
      this.showMs = Math.max(0, showMs);
      this.showing = [];
      this.waiting = [];
    }

    // Queues an item and tells how long it waits before it is shown, counting
    // every item before it, on screen or waiting.
    add(item, now) {
      this.waiting.push(item);
      return this.startOf(this.waiting.length - 1, now) - now;
    }

    // When the waiting item at `index` is shown: each one before it takes the
    // slot that frees first.
    startOf(index, now) {
      const free = this.showing.map((entry) => entry.endsAt);
      while (free.length < this.slots) free.push(now);
      let start = now;
      for (let i = 0; i <= index; i += 1) {
        free.sort((a, b) => a - b);
        start = Math.max(now, free.shift());
        free.push(start + this.showMs);
      }
      return start;
    }

    // Moves time on: the items whose time is over leave the screen, and as
    // many waiting ones as there are free slots come on.
    advance(now) {
      const ended = this.showing.filter((entry) => entry.endsAt <= now).map((entry) => entry.item);
      this.showing = this.showing.filter((entry) => entry.endsAt > now);
      const started = [];
      while (this.showing.length < this.slots && this.waiting.length > 0) {
        const item = this.waiting.shift();
        this.showing.push({ item, endsAt: now + this.showMs });
        started.push(item);
      }
      return { started, ended };
    }

    // Takes out every item, shown or waiting, that `test` picks; returns them.
    remove(test) {
      const removed = [...this.showing.map((entry) => entry.item), ...this.waiting].filter(test);
      this.showing = this.showing.filter((entry) => !test(entry.item));
      this.waiting = this.waiting.filter((item) => !test(item));
      return removed;
    }
  }

  if (typeof module === 'object' && module.exports) module.exports = { ScreenQueue };
  else root.ScreenQueue = ScreenQueue;
}(typeof window === 'object' ? window : globalThis));
