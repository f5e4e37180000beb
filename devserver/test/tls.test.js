'use strict';

const test = require('node:test');
const assert = require('node:assert');
const { execFileSync, spawn } = require('node:child_process');
const fs = require('node:fs');
const https = require('node:https');
const path = require('node:path');
const readline = require('node:readline');
const { io } = require('socket.io-client');
const { tempDir } = require('./support');

// A self-signed certificate for 127.0.0.1, made for this run.
function makeCertificate() {
  const dir = tempDir();
  const cert = path.join(dir, 'cert.pem');
  const key = path.join(dir, 'key.pem');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1', '-subj', '/CN=127.0.0.1',
    '-addext', 'subjectAltName=IP:127.0.0.1', '-keyout', key, '-out', cert], { stdio: 'ignore' });
  return { cert, key, ca: fs.readFileSync(cert) };
}

function get(url, ca) {
  return new Promise((resolve, reject) => {
    https.get(url, { ca }, (res) => {
      let body = '';
      res.on('data', (chunk) => { body += chunk; });
      res.on('end', () => resolve({ status: res.statusCode, body }));
    }).on('error', reject);
  });
}

test('with a certificate and key the server speaks HTTPS and WSS only', async (t) => {
  const { cert, key, ca } = makeCertificate();
  const child = spawn(process.execPath, [path.join(__dirname, '..', 'src', 'server.js'), '--port', '0', '--data', tempDir(),
    '--tls-cert', cert, '--tls-key', key], { stdio: ['ignore', 'pipe', 'inherit'] });
  t.after(() => child.kill('SIGTERM'));
  const lines = readline.createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  const first = (await lines.next()).value;
  assert.match(first, /^pagelift devserver listening on https:\/\/127\.0\.0\.1:\d+$/);
  const base = first.split(' ').pop();
  await lines.next();
  assert.ok((await lines.next()).value.includes(`${base}/tv?`));

  const config = await get(`${base}/api/values/returnfile?fileName=Themes_ColorImage_Media_Textures_config.txt`, ca);
  assert.strictEqual(config.status, 200);
  await assert.rejects(fetch(base.replace('https', 'http')), 'no clear text on the same port');

  const socket = io(base, { path: '/socket.io/', transports: ['websocket'], ca, reconnection: false });
  t.after(() => socket.close());
  await new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('connect_error', reject);
  });
});
