'use strict';

const zlib = require('node:zlib');

// Reads the entries of a zip archive held in memory (a theme's asset archive):
// stored and deflated entries, no zip64, no encryption. An archive that breaks
// these rules, or whose entry fails its CRC, throws with what is wrong.

const END_SIGNATURE = 0x06054b50;
const CENTRAL_SIGNATURE = 0x02014b50;
const LOCAL_SIGNATURE = 0x04034b50;
const END_SIZE = 22;
const MAX_COMMENT = 0xffff;
const STORED = 0;
const DEFLATED = 8;

function endRecordOffset(buffer) {
  const lowest = Math.max(0, buffer.length - END_SIZE - MAX_COMMENT);
  for (let at = buffer.length - END_SIZE; at >= lowest; at -= 1) {
    if (buffer.readUInt32LE(at) === END_SIGNATURE) return at;
  }
  throw new Error('not a zip archive (no end of central directory)');
}

class ZipEntries {
  // maxEntrySize caps what one entry may inflate to.
  constructor(buffer, { maxEntrySize = 64 * 1024 * 1024 } = {}) {
    this.buffer = buffer;
    this.maxEntrySize = maxEntrySize;
    this.entries = new Map();
    const end = endRecordOffset(buffer);
    const count = buffer.readUInt16LE(end + 10);
    let at = buffer.readUInt32LE(end + 16);
    for (let i = 0; i < count; i += 1) {
      if (at + 46 > buffer.length || buffer.readUInt32LE(at) !== CENTRAL_SIGNATURE) throw new Error('broken central directory');
      const nameLength = buffer.readUInt16LE(at + 28);
      const entry = {
        method: buffer.readUInt16LE(at + 10),
        crc: buffer.readUInt32LE(at + 16),
        compressedSize: buffer.readUInt32LE(at + 20),
        size: buffer.readUInt32LE(at + 24),
        localOffset: buffer.readUInt32LE(at + 42),
      };
      this.entries.set(buffer.toString('utf8', at + 46, at + 46 + nameLength), entry);
      at += 46 + nameLength + buffer.readUInt16LE(at + 30) + buffer.readUInt16LE(at + 32);
    }
  }

  names() {
    return [...this.entries.keys()];
  }

  // The bytes of an entry, or null when the archive has none of that name.
  read(name) {
    const entry = this.entries.get(name);
    if (!entry) return null;
    if (entry.size > this.maxEntrySize) throw new Error(`${name} is larger than ${this.maxEntrySize} bytes`);
    const local = entry.localOffset;
    if (local + 30 > this.buffer.length || this.buffer.readUInt32LE(local) !== LOCAL_SIGNATURE) throw new Error(`${name}: broken local header`);
    const start = local + 30 + this.buffer.readUInt16LE(local + 26) + this.buffer.readUInt16LE(local + 28);
    if (start + entry.compressedSize > this.buffer.length) throw new Error(`${name} runs past the end of the archive`);
    const raw = this.buffer.subarray(start, start + entry.compressedSize);
    let data;
    if (entry.method === STORED) data = raw;
    else if (entry.method === DEFLATED) data = zlib.inflateRawSync(raw, { maxOutputLength: Math.max(1, entry.size) });
    else throw new Error(`${name}: compression method ${entry.method} is not supported`);
    if (data.length !== entry.size || zlib.crc32(data) !== entry.crc) throw new Error(`${name} is damaged (size or CRC)`);
    return data;
  }
}

module.exports = { ZipEntries };
