'use strict';

const fs = require('node:fs');
const { ZipEntries } = require('./ZipEntries');

// The animated models a big screen shows the drawings on: the glTF binaries
// under "model/<group>/" of the asset archive of its pack's current theme
// (the latest version of it), "default" first, then the other groups by name.
// Archives are read once per file state and kept.

const MODEL_ENTRY = /^assets\/themes\/[^/]+\/model\/([^/]+)\/([^/]+)\.glb$/;
const ARCHIVE_EXTENSION = '.thmarc';

class ScreenModels {
  constructor({ store, library }) {
    this.store = store;
    this.library = library;
    this.archives = new Map();
  }

  // {themeId, version, models: [{group, name}]} of the pack, or null when it
  // has no current theme it owns or the theme has no archive.
  forPack(packId) {
    const pack = this.store.pack(packId);
    if (!pack || !this.store.ownedThemeIds(pack.accountId).includes(pack.currentThemeId)) return null;
    const theme = this.library.theme(pack.currentThemeId);
    const version = theme && [...theme.versions].reverse().find((v) => v.packages.some((p) => p.fileName.endsWith(ARCHIVE_EXTENSION)));
    if (!version) return null;
    const archive = this.archive(version.packages.find((p) => p.fileName.endsWith(ARCHIVE_EXTENSION)).absPath);
    const models = [];
    for (const name of archive.names()) {
      const match = MODEL_ENTRY.exec(name);
      if (match) models.push({ group: match[1], name: match[2], entry: name });
    }
    models.sort((a, b) => (a.group === 'default' ? 0 : 1) - (b.group === 'default' ? 0 : 1) || a.group.localeCompare(b.group) || a.name.localeCompare(b.name));
    return { themeId: theme.themeId, version: version.version, models, archive };
  }

  // The bytes of one model of the pack's current theme, or null.
  model(packId, { themeId, version, group, name }) {
    const current = this.forPack(packId);
    if (!current || current.themeId !== themeId || current.version !== version) return null;
    const found = current.models.find((m) => m.group === group && m.name === name);
    return found ? current.archive.read(found.entry) : null;
  }

  archive(file) {
    const { size, mtimeMs } = fs.statSync(file);
    const kept = this.archives.get(file);
    if (kept && kept.size === size && kept.mtimeMs === mtimeMs) return kept.entries;
    const entries = new ZipEntries(fs.readFileSync(file));
    this.archives.set(file, { size, mtimeMs, entries });
    return entries;
  }
}

module.exports = { ScreenModels };
