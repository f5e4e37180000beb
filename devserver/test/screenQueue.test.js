'use strict';

const test = require('node:test');
const assert = require('node:assert');
const { ScreenQueue } = require('../public/ScreenQueue');

// Each case: slots, showing time, then steps of [time, action]; an "add" step
// gives the wait it must answer, an "advance" step what must come on and go.
const cases = [
  {
    name: 'free slots show at once, then each waits for the slot that frees first',
    slots: 2, showMs: 10000,
    steps: [
      [0, 'add', 'a', 0], [0, 'advance', ['a'], []],
      [3000, 'add', 'b', 0], [3000, 'advance', ['b'], []],
      [4000, 'add', 'c', 6000], [4000, 'add', 'd', 9000], [4000, 'add', 'e', 16000],
      [10000, 'advance', ['c'], ['a']], [13000, 'advance', ['d'], ['b']],
    ],
  },
  {
    name: 'one slot: every drawing waits for all the ones before it',
    slots: 1, showMs: 5000,
    steps: [
      [0, 'add', 'a', 0], [0, 'advance', ['a'], []], [1000, 'add', 'b', 4000], [1000, 'add', 'c', 9000],
      [5000, 'advance', ['b'], ['a']], [10000, 'advance', ['c'], ['b']],
      [15000, 'advance', [], ['c']], [15000, 'add', 'd', 0],
    ],
  },
  {
    name: 'a removed drawing frees its slot and its place in the line',
    slots: 1, showMs: 5000,
    steps: [
      [0, 'add', 'a', 0], [0, 'advance', ['a'], []], [0, 'add', 'b', 5000], [0, 'add', 'c', 10000],
      [1000, 'remove', 'a', ['a']], [1000, 'advance', ['b'], []], [1000, 'remove', 'c', ['c']],
      [1000, 'add', 'd', 5000], [1000, 'remove', 'x', []],
    ],
  },
];

for (const { name, slots, showMs, steps } of cases) {
  test(`screen queue: ${name}`, () => {
    const queue = new ScreenQueue({ slots, showMs });
    for (const [now, action, ...args] of steps) {
      const where = `${action} at ${now}`;
      if (action === 'add') assert.strictEqual(queue.add(args[0], now), args[1], `${where} ${args[0]}`);
      if (action === 'advance') assert.deepStrictEqual(queue.advance(now), { started: args[0], ended: args[1] }, where);
      if (action === 'remove') assert.deepStrictEqual(queue.remove((item) => item === args[0]), args[1], where);
    }
  });
}
