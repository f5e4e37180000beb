'use strict';

const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');

// The themes the server can give to accounts, read from theme folders on disk
// (layout in README.md) plus the versions an operator has published since,
// which live in the data folder and are listed in the store.
//
// A name that comes from a theme file or a request becomes part of a path only
// after SAFE_NAME accepted it, so nothing reaches outside its folder.

const SAFE_NAME = /^[A-Za-z0-9_-][A-Za-z0-9._-]{0,127}$/;

function isSafeName(name) {
  return typeof name === 'string' && SAFE_NAME.test(name) && name !== '.' && name !== '..';
}

function regularFileSize(file) {
  try {
    const stat = fs.statSync(file);
    return stat.isFile() ? stat.size : null;
  } catch {
    return null;
  }
}

class ThemeLibrary {
  constructor({ themesDir, dataDir, store, log = (line) => process.stderr.write(`${line}\n`) }) {
    this.themesDir = themesDir;
    this.publishedDir = path.join(dataDir, 'published');
    this.dataDir = dataDir;
    this.store = store;
    this.log = log;
    this.reload();
  }

  // Reads every theme folder again; a folder that cannot be read is reported
  // and left out, the others still load.
  reload() {
    this.themes = new Map();
    let folders = [];
    try {
      folders = fs.readdirSync(this.themesDir, { withFileTypes: true }).filter((e) => e.isDirectory()).map((e) => e.name).sort();
    } catch (err) {
      this.log(`themes: cannot read ${this.themesDir}: ${err.message}`);
    }
    for (const folder of folders) {
      try {
        this.addTheme(this.readThemeFolder(path.join(this.themesDir, folder), folder));
      } catch (err) {
        this.log(`themes: skipping ${folder}: ${err.message}`);
      }
    }
    for (const published of this.store.publishedVersions()) {
      const theme = this.themes.get(published.themeId);
      if (!theme) continue;
      try {
        theme.versions.push(this.publishedVersion(theme, published));
      } catch (err) {
        this.log(`themes: skipping published version ${published.version} of ${theme.name}: ${err.message}`);
      }
    }
  }

  addTheme(theme) {
    if (this.themes.has(theme.themeId)) throw new Error(`themeId ${theme.themeId} is used twice`);
    if (this.byName(theme.name)) throw new Error(`theme name ${theme.name} is used twice`);
    this.themes.set(theme.themeId, theme);
  }

  readThemeFolder(dir, folder) {
    const doc = JSON.parse(fs.readFileSync(path.join(dir, 'theme.json'), 'utf8'));
    if (!Number.isInteger(doc.themeId) || doc.themeId <= 0) throw new Error('themeId must be a positive integer');
    const theme = {
      themeId: doc.themeId,
      name: typeof doc.name === 'string' && doc.name ? doc.name : folder,
      title: String(doc.title ?? doc.name ?? folder),
      description: String(doc.description ?? ''),
      status: Number.isInteger(doc.status) ? doc.status : 1,
      thumbnailPath: null,
      dlcs: (doc.dlcs || []).map((dlc, i) => this.readDlc(dlc, i, doc.themeId)),
      versions: [],
    };
    if (doc.thumbnail !== undefined) {
      if (!isSafeName(doc.thumbnail)) throw new Error(`bad thumbnail name ${JSON.stringify(doc.thumbnail)}`);
      theme.thumbnailPath = path.join(dir, doc.thumbnail);
      if (regularFileSize(theme.thumbnailPath) === null) throw new Error(`thumbnail ${doc.thumbnail} is missing`);
    }
    for (const version of doc.versions || []) theme.versions.push(this.readVersion(theme, dir, version));
    return theme;
  }

  readDlc(dlc, index, themeId) {
    return {
      dlcId: Number.isInteger(dlc.dlcId) ? dlc.dlcId : themeId * 1000 + index + 1,
      themeId,
      name: String(dlc.name ?? ''),
      description: String(dlc.description ?? ''),
      isOwned: 'true',
      status: String(dlc.status ?? '1'),
      content: String(dlc.content ?? ''),
    };
  }

  readVersion(theme, themeDir, doc) {
    const label = String(doc.version ?? '');
    if (!isSafeName(label)) throw new Error(`bad version ${JSON.stringify(doc.version)}`);
    const versionDir = path.join(themeDir, label);
    const names = doc.packages
      || fs.readdirSync(versionDir, { withFileTypes: true }).filter((e) => e.isFile()).map((e) => e.name).sort();
    const files = names.map((name) => {
      if (!isSafeName(name)) throw new Error(`bad package name ${JSON.stringify(name)}`);
      return { fileName: name, absPath: path.join(versionDir, name) };
    });
    const createdAt = String(doc.createdAt ?? '2026-01-01T00:00:00Z');
    return this.makeVersion(theme, label, Number.isInteger(doc.status) ? doc.status : 1, createdAt, files);
  }

  publishedVersion(theme, published) {
    const files = published.packages.map((p) => ({ fileName: p.fileName, absPath: path.resolve(this.dataDir, p.path) }));
    return this.makeVersion(theme, published.version, published.status, published.createdAt, files);
  }

  makeVersion(theme, label, status, createdAt, files) {
    const packages = files.map(({ fileName, absPath }) => {
      const size = regularFileSize(absPath);
      if (size === null) throw new Error(`package ${label}/${fileName} is missing`);
      return {
        packageId: this.store.packageId(theme.themeId, label, fileName),
        fileName,
        absPath,
        fileSize: size,
        status,
      };
    });
    return { version: label, status, createdAt, packages };
  }

  theme(themeId) {
    return this.themes.get(themeId) || null;
  }

  byName(name) {
    return [...this.themes.values()].find((t) => t.name === name) || null;
  }

  // A theme named by its id (digits) or by its name.
  find(idOrName) {
    const text = String(idOrName);
    return /^\d+$/.test(text) ? this.theme(Number(text)) : this.byName(text);
  }

  all() {
    return [...this.themes.values()].sort((a, b) => a.themeId - b.themeId);
  }

  packageFile(themeId, version, fileName) {
    const theme = this.theme(themeId);
    const found = theme && theme.versions.find((v) => v.version === version);
    return (found && found.packages.find((p) => p.fileName === fileName)) || null;
  }

  // A new version holds the files of the theme's latest version, with the
  // given files added or replacing those of the same name.
  publish(theme, label, status, files) {
    if (!isSafeName(label)) throw new Error('bad version label');
    if (theme.versions.some((v) => v.version === label)) throw new Error(`version ${label} exists`);
    for (const file of files) if (!isSafeName(file.fileName)) throw new Error(`bad file name ${JSON.stringify(file.fileName)}`);

    const relDir = path.join('published', String(theme.themeId), crypto.randomBytes(8).toString('hex'));
    fs.mkdirSync(path.join(this.dataDir, relDir), { recursive: true });
    const packages = new Map();
    const latest = theme.versions[theme.versions.length - 1];
    for (const p of latest ? latest.packages : []) packages.set(p.fileName, { fileName: p.fileName, absPath: p.absPath });
    for (const file of files) {
      const absPath = path.join(this.dataDir, relDir, file.fileName);
      fs.writeFileSync(absPath, file.buffer);
      packages.set(file.fileName, { fileName: file.fileName, absPath });
    }
    const stored = [...packages.values()].map((p) => ({ fileName: p.fileName, path: this.storablePath(p.absPath) }));
    const version = this.makeVersion(theme, label, status, new Date().toISOString(), [...packages.values()]);
    this.store.addPublishedVersion({ themeId: theme.themeId, version: label, status, packages: stored });
    theme.versions.push(version);
    return version;
  }

  // Files under the data folder are recorded relative to it, so the folder
  // can move; files of the theme folders keep their absolute path.
  storablePath(absPath) {
    const rel = path.relative(this.dataDir, absPath);
    return rel.startsWith('..') || path.isAbsolute(rel) ? absPath : rel;
  }

  removePublished() {
    fs.rmSync(this.publishedDir, { recursive: true, force: true });
  }
}

module.exports = { ThemeLibrary, isSafeName };
