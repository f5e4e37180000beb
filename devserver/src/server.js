'use strict';

// Starts the devserver: `node src/server.js --port 0 --data DIR`.
// Port 0 picks a free port; the first line on stdout names the address, and
// test fixtures and scripts/demo read it from there.
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { createApp } = require('./app');

function parseArgs(argv) {
  const args = { port: 0, host: '127.0.0.1', data: null };
  for (let i = 0; i < argv.length; i += 2) {
    const key = argv[i].replace(/^--/, '');
    if (!(key in args)) throw new Error(`unknown option ${argv[i]}`);
    args[key] = argv[i + 1];
  }
  args.port = Number(args.port);
  return args;
}

function main() {
  const args = parseArgs(process.argv.slice(2));
  const dataDir = args.data || fs.mkdtempSync(path.join(os.tmpdir(), 'pagelift-devserver-'));
  fs.mkdirSync(dataDir, { recursive: true });
  const server = http.createServer(createApp({ dataDir }));
  server.listen(args.port, args.host, () => {
    const { port } = server.address();
    process.stdout.write(`pagelift devserver listening on http://${args.host}:${port}\n`);
  });
  const stop = () => server.close(() => process.exit(0));
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
}

main();
