'use strict';

// Starts the devserver: `node src/server.js --port 0 --data DIR`.
// `--test-routes` adds the /_test/ endpoints that the app's HTTP tests and
// benchmarks use (sized bodies, slow answers, echo). Port 0 picks a free port; the first line on stdout names the address, and
// test fixtures and scripts/demo read it from there.
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { createApp } = require('./app');

function parseArgs(argv) {
  const args = { port: 0, host: '127.0.0.1', data: null, 'test-routes': false };
  for (let i = 0; i < argv.length; i += 1) {
    const key = argv[i].replace(/^--/, '');
    if (!(key in args)) throw new Error(`unknown option ${argv[i]}`);
    // Flags take no value; every other option takes the next word.
    if (typeof args[key] === 'boolean') args[key] = true;
    else args[key] = argv[++i];
  }
  args.port = Number(args.port);
  return args;
}

function main() {
  const args = parseArgs(process.argv.slice(2));
  const dataDir = args.data || fs.mkdtempSync(path.join(os.tmpdir(), 'pagelift-devserver-'));
  fs.mkdirSync(dataDir, { recursive: true });
  const server = http.createServer(createApp({ dataDir, testRoutes: args['test-routes'] }));
  server.listen(args.port, args.host, () => {
    const { port } = server.address();
    process.stdout.write(`pagelift devserver listening on http://${args.host}:${port}\n`);
  });
  const stop = () => server.close(() => process.exit(0));
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
}

main();
