'use strict';

// The JSON records the app reads: devices, themes with their versions and
// packages, dlcs and the account content. Member names are the app's.

function deviceRecord(device, token) {
  const record = {
    deviceId: device.deviceId,
    devicePackId: device.packId,
    name: device.name,
    status: device.status,
    type: device.type,
  };
  if (token) record.token = token;
  return record;
}

function packageUrl(baseUrl, themeId, version, fileName) {
  return `${baseUrl}/files/themes/${themeId}/${encodeURIComponent(version)}/${encodeURIComponent(fileName)}`;
}

function thumbnailUrl(baseUrl, theme) {
  return theme.thumbnailPath ? `${baseUrl}/files/themes/${theme.themeId}/thumbnail` : '';
}

function versionRecord(baseUrl, theme, version) {
  return {
    version: version.version,
    createdAt: version.createdAt,
    packages: version.packages.map((p) => ({
      packageId: p.packageId,
      themeId: theme.themeId,
      fileUrl: packageUrl(baseUrl, theme.themeId, version.version, p.fileName),
      fileSize: p.fileSize,
      fileName: p.fileName,
      version: version.version,
      status: p.status,
      createdAt: version.createdAt,
      updatedAt: version.createdAt,
    })),
  };
}

function themeRecord(baseUrl, theme) {
  return {
    themeId: theme.themeId,
    name: theme.name,
    title: theme.title,
    description: theme.description,
    status: theme.status,
    isOwned: true,
    versions: theme.versions.map((v) => versionRecord(baseUrl, theme, v)),
    dlcs: theme.dlcs,
    thumbnailFileUrl: thumbnailUrl(baseUrl, theme),
  };
}

function accountContent(baseUrl, account, themes) {
  return {
    accountId: account.accountId,
    name: account.name,
    status: account.status,
    themes: themes.map((t) => themeRecord(baseUrl, t)),
    dlcs: themes.flatMap((t) => t.dlcs),
  };
}

module.exports = { deviceRecord, themeRecord, accountContent };
