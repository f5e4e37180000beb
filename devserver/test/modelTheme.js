'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

// Small real theme content for the big-screen tests: a zip writer, and a glTF
// binary of one flat, unlit figure that its texture covers whole, so a
// drawing on it shows in its own colours.

// A zip of `entries` ({name: bytes}), deflated when asked, stored otherwise.
function zipOf(entries, { deflate = false } = {}) {
  const parts = [];
  const centrals = [];
  let offset = 0;
  for (const [name, data] of Object.entries(entries)) {
    const nameBytes = Buffer.from(name);
    const body = deflate ? zlib.deflateRawSync(data) : data;
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt16LE(deflate ? 8 : 0, 8);
    local.writeUInt16LE(0x21, 12);
    local.writeUInt32LE(zlib.crc32(data), 14);
    local.writeUInt32LE(body.length, 18);
    local.writeUInt32LE(data.length, 22);
    local.writeUInt16LE(nameBytes.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    local.copy(central, 6, 4, 30);
    central.writeUInt32LE(offset, 42);
    parts.push(local, nameBytes, body);
    centrals.push(central, nameBytes);
    offset += local.length + nameBytes.length + body.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(Object.keys(entries).length, 8);
  end.writeUInt16LE(Object.keys(entries).length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...parts, directory, end]);
}

function padded(buffer, fill) {
  const extra = (4 - (buffer.length % 4)) % 4;
  return Buffer.concat([buffer, Buffer.alloc(extra, fill)]);
}

// A page-sized quad standing in the model's YZ plane, its painted side
// towards +X and the page's rightwards along -Z (as the theme tools make
// figures), with a "move" clip that bobs it up and down.
function figureGlb() {
  const floats = (values) => Buffer.from(new Float32Array(values).buffer);
  const halfWidth = 0.7;
  const views = [
    floats([0, 0, halfWidth, 0, 0, -halfWidth, 0, 1, -halfWidth, 0, 1, halfWidth]),
    floats([1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0]),
    floats([0, 1, 1, 1, 1, 0, 0, 0]),
    Buffer.from(new Uint16Array([0, 1, 2, 0, 2, 3]).buffer),
    floats([0, 0.5, 1]),
    floats([0, 0, 0, 0, 0.05, 0, 0, 0, 0]),
  ].map((view) => padded(view, 0));
  let at = 0;
  const bufferViews = views.map((view) => {
    const entry = { buffer: 0, byteOffset: at, byteLength: view.length };
    at += view.length;
    return entry;
  });
  const accessors = [
    { bufferView: 0, componentType: 5126, count: 4, type: 'VEC3', min: [0, 0, -halfWidth], max: [0, 1, halfWidth] },
    { bufferView: 1, componentType: 5126, count: 4, type: 'VEC3' },
    { bufferView: 2, componentType: 5126, count: 4, type: 'VEC2' },
    { bufferView: 3, componentType: 5123, count: 6, type: 'SCALAR' },
    { bufferView: 4, componentType: 5126, count: 3, type: 'SCALAR', min: [0], max: [1] },
    { bufferView: 5, componentType: 5126, count: 3, type: 'VEC3' },
  ];
  const json = {
    asset: { version: '2.0' },
    extensionsUsed: ['KHR_materials_unlit'],
    scene: 0,
    scenes: [{ nodes: [0] }],
    nodes: [{ name: 'figure', mesh: 0 }],
    meshes: [{ primitives: [{ attributes: { POSITION: 0, NORMAL: 1, TEXCOORD_0: 2 }, indices: 3, material: 0 }] }],
    materials: [{ pbrMetallicRoughness: { baseColorFactor: [1, 1, 1, 1] }, doubleSided: true, extensions: { KHR_materials_unlit: {} } }],
    animations: [{ name: 'move', samplers: [{ input: 4, output: 5 }], channels: [{ sampler: 0, target: { node: 0, path: 'translation' } }] }],
    accessors,
    bufferViews,
    buffers: [{ byteLength: at }],
  };
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32LE(data.length, 0);
    head.writeUInt32LE(type, 4);
    return Buffer.concat([head, data]);
  };
  const body = Buffer.concat([
    chunk(0x4e4f534a, padded(Buffer.from(JSON.stringify(json)), 0x20)),
    chunk(0x004e4942, Buffer.concat(views)),
  ]);
  const header = Buffer.alloc(12);
  header.writeUInt32LE(0x46546c67, 0);
  header.writeUInt32LE(2, 4);
  header.writeUInt32LE(12 + body.length, 8);
  return Buffer.concat([header, body]);
}

// A themes folder with one theme, "ocean" (id 1), whose archive holds the
// figure as each of `models`.
function modelThemes(dir, models) {
  const themeDir = path.join(dir, 'ocean');
  fs.mkdirSync(path.join(themeDir, '1'), { recursive: true });
  const glb = figureGlb();
  const entries = Object.fromEntries(models.map((name) => [`assets/themes/ocean/model/default/${name}.glb`, glb]));
  entries['assets/themes/ocean/animators/readme.json'] = Buffer.from('{}');
  fs.writeFileSync(path.join(themeDir, '1', 'android_bundle_ocean.thmarc'), zipOf(entries, { deflate: true }));
  fs.writeFileSync(path.join(themeDir, 'theme.json'), JSON.stringify({
    themeId: 1, name: 'ocean', title: 'Ocean friends', versions: [{ version: '1', packages: ['android_bundle_ocean.thmarc'] }],
  }));
  return dir;
}

module.exports = { zipOf, figureGlb, modelThemes };
