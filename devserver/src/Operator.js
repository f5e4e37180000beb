'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { isSafeName } = require('./ThemeLibrary');
const { UPLOAD_NAME } = require('./fileRoutes');

// What the venue's operator does: accounts, devices and their login codes,
// themes of accounts, new theme versions, device commands that also reach the
// device's room, fault switches, and resetting the data to the demo seed.

const DEMO_DEVICE_SETTING = 'demoDeviceId';
// The demo code and screen key are printed at every start, so the server
// keeps them beside the admin key, readable by their owner only; the database
// holds only their digests.
const DEMO_CODE_FILE = 'demo-login-code';
const DEMO_SCREEN_KEY_FILE = 'demo-screen-key';
const NAME_MAX = 64;
const LOGIN_CODE = /^[A-Z0-9]{8,32}$/;

class OperatorError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

function required(value, what) {
  if (value === null || value === undefined || value === '') throw new OperatorError(400, `${what} is required`);
  return value;
}

function boundedName(value) {
  const name = String(required(value, 'name'));
  if (name.length > NAME_MAX) throw new OperatorError(400, `a name is at most ${NAME_MAX} characters`);
  return name;
}

class Operator {
  constructor({ store, library, rooms, faults, dataDir, demoCode = null }) {
    Object.assign(this, { store, library, rooms, faults, dataDir, demoCode });
  }

  state() {
    return {
      accounts: this.store.accounts().map((a) => ({ ...a, themes: this.store.ownedThemeIds(a.accountId) })),
      devices: this.store.devices().map((d) => ({ ...d, currentThemeId: this.store.pack(d.packId).currentThemeId })),
      themes: this.library.all().map((t) => ({ themeId: t.themeId, name: t.name, versions: t.versions.map((v) => v.version) })),
      faults: this.faults.list(),
    };
  }

  createAccount({ name, status = 3 }) {
    if (!Number.isInteger(Number(status))) throw new OperatorError(400, 'status must be a whole number');
    return this.store.createAccount(String(required(name, 'name')), Number(status));
  }

  // A device joins an existing pack of its account, or a new pack (with the
  // given id, or a generated one).
  createDevice({ accountId, name, packId }) {
    const account = this.accountOf(accountId);
    let pack = packId ? this.store.pack(String(packId)) : null;
    if (pack && pack.accountId !== account.accountId) throw new OperatorError(409, 'the pack belongs to another account');
    if (!pack) {
      if (packId && !isSafeName(String(packId))) throw new OperatorError(400, 'pack id: letters, digits, ".", "_" and "-" only');
      pack = this.store.createPack(account.accountId, packId ? String(packId) : undefined);
    }
    return this.store.createDevice(pack.packId, boundedName(name));
  }

  // A key for a big screen of the pack; earlier keys stay valid.
  issueScreenKey(packId, { name = 'TV Application' } = {}) {
    const pack = this.packOf(packId);
    return { packId: pack.packId, name: boundedName(name), screenKey: this.store.issueScreenKey(pack.packId, boundedName(name)) };
  }

  // Every key of the pack stops working, and its big screens are let go.
  revokeScreenKeys(packId) {
    const pack = this.packOf(packId);
    this.store.revokeScreenKeys(pack.packId);
    this.rooms.dropScreens(pack.packId);
    return { packId: pack.packId };
  }

  renewLoginCode(deviceId) {
    return this.store.renewLoginCode(this.deviceOf(deviceId).deviceId);
  }

  setLoginCode(deviceId, code) {
    const upper = String(code).toUpperCase();
    if (!LOGIN_CODE.test(upper)) throw new OperatorError(400, 'a login code is 8 to 32 letters and digits');
    const holder = this.store.deviceByLoginCode(upper);
    if (holder && holder.deviceId !== deviceId) throw new OperatorError(409, 'the code belongs to another device');
    this.store.setLoginCode(this.deviceOf(deviceId).deviceId, upper);
    return { ...this.store.device(deviceId), loginCode: upper };
  }

  giveTheme(accountId, theme) {
    const account = this.accountOf(accountId);
    const found = this.themeOf(theme);
    this.store.giveTheme(account.accountId, found.themeId);
    return { accountId: account.accountId, themes: this.store.ownedThemeIds(account.accountId) };
  }

  publishVersion(theme, { version, status = 1 }, files) {
    const found = this.themeOf(theme);
    try {
      const published = this.library.publish(found, String(required(version, 'version')), Number(status) || 0, files);
      return { themeId: found.themeId, version: published.version, files: published.packages.map((p) => p.fileName) };
    } catch (err) {
      throw new OperatorError(400, err.message);
    }
  }

  disableDevice(deviceId) {
    const device = this.deviceOf(deviceId);
    this.store.setDeviceStatus(device.deviceId, 'disabled');
    this.rooms.emitToPack(device.packId, 'DisableDevice', { DeviceId: device.deviceId });
    return this.store.device(device.deviceId);
  }

  enableDevice(deviceId) {
    const device = this.deviceOf(deviceId);
    this.store.setDeviceStatus(device.deviceId, 'active');
    this.rooms.emitToPack(device.packId, 'EnableDevice', { DeviceId: device.deviceId });
    return this.store.device(device.deviceId);
  }

  // Moderation: a drawing (an upload, by its name or its URL) leaves the big
  // screens of the pack that sent it and is not shown again.
  hideDrawing(nameOrUrl) {
    const name = String(nameOrUrl ?? '').split(/[?#]/)[0].split('/').pop();
    const upload = UPLOAD_NAME.test(name) ? this.store.hideUpload(name) : null;
    if (!upload) throw new OperatorError(404, 'no such drawing (or it is hidden already)');
    const device = this.store.device(upload.deviceId);
    if (device) this.rooms.hideTexture(device.packId, name);
    return { name, hidden: true };
  }

  logoutDevice(deviceId) {
    const device = this.deviceOf(deviceId);
    this.store.revokeTokens(device.deviceId);
    this.rooms.emitToPack(device.packId, 'LogOut', { DeviceId: device.deviceId });
    return device;
  }

  // The current theme belongs to the device's pack; every device of the room
  // is told to fetch it again (the notice names no device of the room).
  setCurrentTheme(deviceId, theme) {
    const device = this.deviceOf(deviceId);
    const themeId = theme === null || theme === undefined || theme === 'none' ? null : this.themeOf(theme).themeId;
    if (themeId !== null && !this.store.ownedThemeIds(device.accountId).includes(themeId)) {
      throw new OperatorError(409, 'the account does not own this theme');
    }
    this.store.setCurrentTheme(device.packId, themeId);
    this.rooms.emitToPack(device.packId, 'GetNotifyChangeTheme', JSON.stringify({ roomName: device.packId, DeviceId: 'operator' }));
    return { deviceId: device.deviceId, packId: device.packId, currentThemeId: themeId };
  }

  reset({ demoCode = this.demoCode } = {}) {
    this.store.clear();
    this.library.removePublished();
    const uploads = path.join(this.dataDir, 'uploads');
    for (const name of fs.existsSync(uploads) ? fs.readdirSync(uploads) : []) fs.rmSync(path.join(uploads, name), { force: true });
    this.library.reload();
    return this.seedDemo({ demoCode });
  }

  // The demo account: one device in one pack with a big-screen key, every
  // theme given, the first one current. Made once per data folder; later
  // starts find it again.
  seedDemo({ demoCode = this.demoCode } = {}) {
    const device = this.demoDevice({ demoCode });
    return { ...device, screenKey: this.demoScreenKey(device.packId) };
  }

  demoScreenKey(packId) {
    const kept = this.kept(DEMO_SCREEN_KEY_FILE);
    if (kept && this.store.screenByKey(kept)?.packId === packId) return kept;
    return this.keep(DEMO_SCREEN_KEY_FILE, this.store.issueScreenKey(packId));
  }

  demoDevice({ demoCode }) {
    const existing = this.store.setting(DEMO_DEVICE_SETTING);
    if (existing && this.store.device(existing)) {
      if (demoCode) return this.setLoginCode(existing, demoCode);
      const kept = this.kept(DEMO_CODE_FILE);
      if (kept && this.store.deviceByLoginCode(kept)?.deviceId === existing) return { ...this.store.device(existing), loginCode: kept };
      return this.keepDemoCode(this.store.renewLoginCode(existing));
    }
    const account = this.store.createAccount('Demo venue', 3);
    const themes = this.library.all();
    for (const theme of themes) this.store.giveTheme(account.accountId, theme.themeId);
    const pack = this.store.createPack(account.accountId);
    if (themes.length > 0) this.store.setCurrentTheme(pack.packId, themes[0].themeId);
    const device = this.store.createDevice(pack.packId, 'Demo tablet');
    this.store.setSetting(DEMO_DEVICE_SETTING, device.deviceId);
    return demoCode ? this.setLoginCode(device.deviceId, demoCode) : this.keepDemoCode(device);
  }

  keepDemoCode(device) {
    this.keep(DEMO_CODE_FILE, device.loginCode);
    return device;
  }

  kept(fileName) {
    const file = path.join(this.dataDir, fileName);
    return fs.existsSync(file) ? fs.readFileSync(file, 'utf8').trim() : null;
  }

  keep(fileName, secret) {
    fs.writeFileSync(path.join(this.dataDir, fileName), secret, { mode: 0o600 });
    return secret;
  }

  packOf(packId) {
    const pack = this.store.pack(String(packId));
    if (!pack) throw new OperatorError(404, `no pack ${packId}`);
    return pack;
  }

  accountOf(accountId) {
    const account = this.store.account(Number(accountId));
    if (!account) throw new OperatorError(404, `no account ${accountId}`);
    return account;
  }

  deviceOf(deviceId) {
    const device = this.store.device(String(deviceId));
    if (!device) throw new OperatorError(404, `no device ${deviceId}`);
    return device;
  }

  themeOf(theme) {
    const found = this.library.find(required(theme, 'theme'));
    if (!found) throw new OperatorError(404, `no theme ${theme}`);
    return found;
  }
}

module.exports = { Operator, OperatorError };
