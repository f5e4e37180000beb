'use strict';

const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const Database = require('better-sqlite3');

// The devserver's state: accounts, device packs, devices with their login
// codes and tokens, the themes each account owns, published theme versions,
// uploads and remote log entries. One SQLite file in the data folder.
//
// Tokens and login codes are kept only as SHA-256 digests: a copy of the
// database does not let anyone act as a device. The file is readable by its
// user only. Every statement uses bound parameters.

const SCHEMA = `
CREATE TABLE IF NOT EXISTS accounts (
  account_id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  status INTEGER NOT NULL DEFAULT 3
);
CREATE TABLE IF NOT EXISTS packs (
  pack_id TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(account_id),
  current_theme_id INTEGER
);
CREATE TABLE IF NOT EXISTS devices (
  device_id TEXT PRIMARY KEY,
  pack_id TEXT NOT NULL REFERENCES packs(pack_id),
  name TEXT NOT NULL,
  type TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'active',
  login_code TEXT NOT NULL UNIQUE -- the code's digest
);
CREATE TABLE IF NOT EXISTS tokens (
  token_hash TEXT PRIMARY KEY,
  device_id TEXT NOT NULL REFERENCES devices(device_id)
);
CREATE TABLE IF NOT EXISTS screen_keys (
  key_hash TEXT PRIMARY KEY,
  pack_id TEXT NOT NULL REFERENCES packs(pack_id),
  name TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS account_themes (
  account_id INTEGER NOT NULL REFERENCES accounts(account_id),
  theme_id INTEGER NOT NULL,
  PRIMARY KEY (account_id, theme_id)
);
CREATE TABLE IF NOT EXISTS package_ids (
  package_id INTEGER PRIMARY KEY AUTOINCREMENT,
  theme_id INTEGER NOT NULL,
  version TEXT NOT NULL,
  file_name TEXT NOT NULL,
  UNIQUE (theme_id, version, file_name)
);
CREATE TABLE IF NOT EXISTS published_versions (
  theme_id INTEGER NOT NULL,
  version TEXT NOT NULL,
  status INTEGER NOT NULL,
  created_at TEXT NOT NULL,
  packages TEXT NOT NULL,
  PRIMARY KEY (theme_id, version)
);
CREATE TABLE IF NOT EXISTS uploads (
  name TEXT PRIMARY KEY,
  device_id TEXT NOT NULL,
  size INTEGER NOT NULL,
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS hidden_uploads (
  name TEXT PRIMARY KEY
);
CREATE TABLE IF NOT EXISTS log_entries (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  code TEXT NOT NULL,
  type TEXT NOT NULL,
  content TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
`;

// Letters and digits that cannot be mistaken for one another when typed.
const CODE_ALPHABET = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';
const LOG_ENTRIES_KEPT = 10000;

function hashToken(token) {
  return crypto.createHash('sha256').update(token, 'utf8').digest('hex');
}

const DIGEST = /^[0-9a-f]{64}$/;
const PRIVATE_FILE = 0o600;

function newLoginCode() {
  const bytes = crypto.randomBytes(8);
  return Array.from(bytes, (b) => CODE_ALPHABET[b % CODE_ALPHABET.length]).join('');
}

function now() {
  return new Date().toISOString();
}

class Store {
  constructor(dataDir) {
    const file = path.join(dataDir, 'devserver.sqlite');
    // SQLite gives the journal files the mode of the database file.
    fs.closeSync(fs.openSync(file, 'a', PRIVATE_FILE));
    fs.chmodSync(file, PRIVATE_FILE);
    this.db = new Database(file);
    this.db.pragma('journal_mode = WAL');
    this.db.pragma('foreign_keys = ON');
    this.db.exec(SCHEMA);
    for (const journal of [`${file}-wal`, `${file}-shm`]) {
      if (fs.existsSync(journal)) fs.chmodSync(journal, PRIVATE_FILE);
    }
    this.hashClearLoginCodes();
  }

  // Data folders written before codes were hashed hold them in the clear
  // (codes are at most 32 characters, digests 64 hex digits).
  hashClearLoginCodes() {
    const rows = this.db.prepare('SELECT device_id AS deviceId, login_code AS code FROM devices').all();
    const update = this.db.prepare('UPDATE devices SET login_code = ? WHERE device_id = ?');
    this.db.transaction(() => {
      for (const { deviceId, code } of rows) if (!DIGEST.test(code)) update.run(hashToken(code), deviceId);
    })();
  }

  close() {
    if (this.db.open) this.db.close();
  }

  // Accounts --------------------------------------------------------------

  createAccount(name, status = 3) {
    const info = this.db.prepare('INSERT INTO accounts (name, status) VALUES (?, ?)').run(name, status);
    return this.account(Number(info.lastInsertRowid));
  }

  account(accountId) {
    return this.db.prepare('SELECT account_id AS accountId, name, status FROM accounts WHERE account_id = ?')
      .get(accountId) || null;
  }

  accounts() {
    return this.db.prepare('SELECT account_id AS accountId, name, status FROM accounts ORDER BY account_id').all();
  }

  giveTheme(accountId, themeId) {
    this.db.prepare('INSERT OR IGNORE INTO account_themes (account_id, theme_id) VALUES (?, ?)').run(accountId, themeId);
  }

  ownedThemeIds(accountId) {
    return this.db.prepare('SELECT theme_id FROM account_themes WHERE account_id = ? ORDER BY theme_id')
      .pluck().all(accountId);
  }

  // Packs and devices ------------------------------------------------------

  createPack(accountId, packId = crypto.randomUUID()) {
    this.db.prepare('INSERT INTO packs (pack_id, account_id) VALUES (?, ?)').run(packId, accountId);
    return this.pack(packId);
  }

  pack(packId) {
    return this.db.prepare(
      'SELECT pack_id AS packId, account_id AS accountId, current_theme_id AS currentThemeId FROM packs WHERE pack_id = ?',
    ).get(packId) || null;
  }

  setCurrentTheme(packId, themeId) {
    this.db.prepare('UPDATE packs SET current_theme_id = ? WHERE pack_id = ?').run(themeId, packId);
  }

  // A new device with its login code, which is shown only here.
  createDevice(packId, name) {
    const deviceId = crypto.randomUUID();
    const code = this.unusedLoginCode();
    this.db.prepare('INSERT INTO devices (device_id, pack_id, name, login_code) VALUES (?, ?, ?, ?)')
      .run(deviceId, packId, name, hashToken(code));
    return { ...this.device(deviceId), loginCode: code };
  }

  unusedLoginCode() {
    for (;;) {
      const code = newLoginCode();
      if (!this.deviceByLoginCode(code)) return code;
    }
  }

  // A new code replaces the old one, which stops working at once. The device
  // comes back with the new code, which is shown only here.
  renewLoginCode(deviceId) {
    const code = this.unusedLoginCode();
    this.setLoginCode(deviceId, code);
    return { ...this.device(deviceId), loginCode: code };
  }

  setLoginCode(deviceId, code) {
    this.db.prepare('UPDATE devices SET login_code = ? WHERE device_id = ?').run(hashToken(code), deviceId);
  }

  device(deviceId) {
    return this.db.prepare(`
      SELECT d.device_id AS deviceId, d.pack_id AS packId, d.name, d.type, d.status, p.account_id AS accountId
      FROM devices d JOIN packs p ON p.pack_id = d.pack_id WHERE d.device_id = ?`).get(deviceId) || null;
  }

  deviceByLoginCode(code) {
    if (!code) return null;
    const id = this.db.prepare('SELECT device_id FROM devices WHERE login_code = ?').pluck().get(hashToken(code));
    return id ? this.device(id) : null;
  }

  devices() {
    return this.db.prepare('SELECT device_id FROM devices ORDER BY rowid').pluck().all().map((id) => this.device(id));
  }

  setDeviceStatus(deviceId, status) {
    this.db.prepare('UPDATE devices SET status = ? WHERE device_id = ?').run(status, deviceId);
  }

  setDeviceType(deviceId, type) {
    this.db.prepare('UPDATE devices SET type = ? WHERE device_id = ?').run(type, deviceId);
  }

  // Tokens -------------------------------------------------------------------

  // One login per device: a new token ends the device's earlier login.
  issueToken(deviceId) {
    const token = crypto.randomBytes(32).toString('base64url');
    this.db.transaction(() => {
      this.revokeTokens(deviceId);
      this.db.prepare('INSERT INTO tokens (token_hash, device_id) VALUES (?, ?)').run(hashToken(token), deviceId);
    })();
    return token;
  }

  deviceByToken(token) {
    if (!token) return null;
    const id = this.db.prepare('SELECT device_id FROM tokens WHERE token_hash = ?').pluck().get(hashToken(token));
    return id ? this.device(id) : null;
  }

  revokeTokens(deviceId) {
    this.db.prepare('DELETE FROM tokens WHERE device_id = ?').run(deviceId);
  }

  // Screen keys: what a pack's big screen shows to be one. ------------------

  // A new key for a big screen of the pack, shown only here.
  issueScreenKey(packId, name = 'TV Application') {
    const key = crypto.randomBytes(24).toString('base64url');
    this.db.prepare('INSERT INTO screen_keys (key_hash, pack_id, name, created_at) VALUES (?, ?, ?, ?)')
      .run(hashToken(key), packId, name, now());
    return key;
  }

  screenByKey(key) {
    if (!key) return null;
    return this.db.prepare('SELECT pack_id AS packId, name FROM screen_keys WHERE key_hash = ?').get(hashToken(key)) || null;
  }

  revokeScreenKeys(packId) {
    this.db.prepare('DELETE FROM screen_keys WHERE pack_id = ?').run(packId);
  }

  // Theme versions and packages ------------------------------------------------

  packageId(themeId, version, fileName) {
    this.db.prepare('INSERT OR IGNORE INTO package_ids (theme_id, version, file_name) VALUES (?, ?, ?)')
      .run(themeId, version, fileName);
    return this.db.prepare('SELECT package_id FROM package_ids WHERE theme_id = ? AND version = ? AND file_name = ?')
      .pluck().get(themeId, version, fileName);
  }

  addPublishedVersion({ themeId, version, status, packages }) {
    this.db.prepare('INSERT INTO published_versions (theme_id, version, status, created_at, packages) VALUES (?, ?, ?, ?, ?)')
      .run(themeId, version, status, now(), JSON.stringify(packages));
  }

  publishedVersions() {
    return this.db.prepare('SELECT theme_id AS themeId, version, status, created_at AS createdAt, packages FROM published_versions ORDER BY rowid')
      .all().map((row) => ({ ...row, packages: JSON.parse(row.packages) }));
  }

  // Uploads and log entries ------------------------------------------------------

  addUpload(name, deviceId, size) {
    this.db.prepare('INSERT INTO uploads (name, device_id, size, created_at) VALUES (?, ?, ?, ?)').run(name, deviceId, size, now());
  }

  // The oldest uploads that do not fit `quota` bytes, newest kept first.
  uploadsBeyond(quota) {
    const rows = this.db.prepare('SELECT name, size FROM uploads ORDER BY rowid DESC').all();
    let kept = 0;
    return rows.filter((row) => {
      kept += row.size;
      return kept > quota;
    }).map((row) => row.name);
  }

  removeUpload(name) {
    this.db.prepare('DELETE FROM uploads WHERE name = ?').run(name);
    this.db.prepare('DELETE FROM hidden_uploads WHERE name = ?').run(name);
  }

  // An upload that may be shown: one the operator hid is kept on disk but is
  // neither served nor handed over.
  upload(name) {
    return this.db.prepare('SELECT name, device_id AS deviceId, size FROM uploads WHERE name = ? AND name NOT IN (SELECT name FROM hidden_uploads)')
      .get(name) || null;
  }

  // Hides an upload that may be shown; returns it, or null.
  hideUpload(name) {
    const upload = this.upload(name);
    if (upload) this.db.prepare('INSERT INTO hidden_uploads (name) VALUES (?)').run(name);
    return upload;
  }

  addLogEntry(code, type, content) {
    this.db.prepare('INSERT INTO log_entries (code, type, content, created_at) VALUES (?, ?, ?, ?)').run(code, type, content, now());
    this.db.prepare('DELETE FROM log_entries WHERE id <= (SELECT MAX(id) FROM log_entries) - ?').run(LOG_ENTRIES_KEPT);
  }

  logEntries(limit = 100) {
    return this.db.prepare('SELECT id, code, type, content, created_at AS createdAt FROM log_entries ORDER BY id DESC LIMIT ?').all(limit);
  }

  // Settings and reset ------------------------------------------------------------

  setting(key) {
    return this.db.prepare('SELECT value FROM settings WHERE key = ?').pluck().get(key) ?? null;
  }

  setSetting(key, value) {
    this.db.prepare('INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT (key) DO UPDATE SET value = excluded.value')
      .run(key, value);
  }

  clear() {
    this.db.transaction(() => {
      for (const table of ['tokens', 'screen_keys', 'devices', 'account_themes', 'packs', 'accounts', 'package_ids',
        'published_versions', 'uploads', 'hidden_uploads', 'log_entries', 'settings']) {
        this.db.prepare(`DELETE FROM ${table}`).run();
      }
    })();
  }
}

module.exports = { Store, hashToken };
