#!/usr/bin/env node
'use strict';

// The operator's command-line tool: speaks the devserver's admin API.
//   node bin/admin.js --url http://127.0.0.1:PORT --data DIR COMMAND [ARGS]
// The admin key comes from --key, from PAGELIFT_ADMIN_KEY, or from the file
// admin.key in the server's data folder (--data). Commands: see USAGE.
const fs = require('node:fs');
const path = require('node:path');

const USAGE = `usage: admin.js [--url URL] [--key KEY | --data DIR] COMMAND [ARGS]
  state                                   accounts, devices, themes, faults
  create-account NAME [--status N]        a new account (status 3: every release channel)
  create-device ACCOUNT_ID NAME [--pack PACK_ID]
                                          a new device with a login code, in a new or given pack
  new-code DEVICE_ID [CODE]               a new login code (generated unless given)
  give-theme ACCOUNT_ID THEME             THEME: id or name
  publish THEME VERSION [--status N] [FILE...]
                                          a new version: the latest one's files plus FILEs
  screen-key PACK_ID [--name NAME]        a new key for a big screen of the pack
  revoke-screen-keys PACK_ID              the pack's screen keys stop working
  disable DEVICE_ID | enable DEVICE_ID | logout DEVICE_ID
  set-theme DEVICE_ID THEME|none          the current theme of the device's pack
  hide-drawing UPLOAD_URL|NAME            takes a drawing off the big screens; it is not shown again
  fault PATH slow|error|malformed|empty|nodata|drop|stall [--delay MS] [--times N] [--after BYTES]
  clear-faults [PATH]
  reload-themes | logs | reset`;

function parse(argv) {
  const options = { url: process.env.PAGELIFT_DEVSERVER_URL, key: process.env.PAGELIFT_ADMIN_KEY };
  const words = [];
  for (let i = 0; i < argv.length; i += 1) {
    if (argv[i].startsWith('--')) options[argv[i].slice(2)] = argv[++i];
    else words.push(argv[i]);
  }
  if (!options.key && options.data) options.key = fs.readFileSync(path.join(options.data, 'admin.key'), 'utf8').trim();
  return { options, words };
}

function need(words, count) {
  if (words.length < count) throw new Error(USAGE);
  return words;
}

function publishForm(words, options) {
  const [, version, ...files] = words;
  const form = new FormData();
  form.append('version', version);
  if (options.status) form.append('status', options.status);
  for (const file of files) form.append('files', new Blob([fs.readFileSync(file)]), path.basename(file));
  return form;
}

// Each command becomes one request: [method, path, JSON body or form].
function request(words, options) {
  const [command, a, b] = words;
  const id = encodeURIComponent(a || '');
  switch (command) {
    case 'state': return ['GET', '/admin/state'];
    case 'logs': return ['GET', '/admin/logs'];
    case 'reset': return ['POST', '/admin/reset', {}];
    case 'reload-themes': return ['POST', '/admin/themes/reload', {}];
    case 'create-account': need(words, 2); return ['POST', '/admin/accounts', { name: a, status: options.status ?? 3 }];
    case 'create-device': need(words, 3); return ['POST', '/admin/devices', { accountId: a, name: b, packId: options.pack }];
    case 'new-code': need(words, 2); return ['POST', `/admin/devices/${id}/code`, { code: b }];
    case 'give-theme': need(words, 3); return ['POST', `/admin/accounts/${id}/themes`, { theme: b }];
    case 'publish': need(words, 3); return ['POST', `/admin/themes/${id}/versions`, publishForm(words.slice(1), options)];
    case 'screen-key': need(words, 2); return ['POST', `/admin/packs/${id}/screen-keys`, { name: options.name }];
    case 'revoke-screen-keys': need(words, 2); return ['DELETE', `/admin/packs/${id}/screen-keys`, {}];
    case 'disable':
    case 'enable':
    case 'logout': need(words, 2); return ['POST', `/admin/devices/${id}/${command}`, {}];
    case 'hide-drawing': need(words, 2); return ['POST', '/admin/drawings/hide', { drawing: a }];
    case 'set-theme': need(words, 3); return ['POST', `/admin/devices/${id}/theme`, { theme: b === 'none' ? null : b }];
    case 'fault': need(words, 3); return ['POST', '/admin/faults', {
      path: a, mode: b, delayMs: Number(options.delay || 0), times: Number(options.times || 0), afterBytes: Number(options.after || 0),
    }];
    case 'clear-faults': return ['DELETE', '/admin/faults', { path: a }];
    default: throw new Error(USAGE);
  }
}

async function main() {
  const { options, words } = parse(process.argv.slice(2));
  const [method, route, body] = request(words, options);
  if (!options.url) throw new Error('give the server with --url or PAGELIFT_DEVSERVER_URL');
  const headers = { 'X-Admin-Key': options.key || '' };
  const init = { method, headers };
  if (body instanceof FormData) init.body = body;
  else if (body) {
    headers['Content-Type'] = 'application/json';
    init.body = JSON.stringify(body);
  }
  const res = await fetch(new URL(route, options.url), init);
  const text = await res.text();
  if (!res.ok) throw new Error(`${res.status}: ${text}`);
  process.stdout.write(`${JSON.stringify(JSON.parse(text), null, 2)}\n`);
}

main().catch((err) => {
  process.stderr.write(`${err.message}\n`);
  process.exit(1);
});
