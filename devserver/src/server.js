'use strict';

// Starts the devserver: `node src/server.js --port 0 --data DIR`.
// `--test-routes` adds the /_test/ endpoints that the app's HTTP tests and
// benchmarks use (sized bodies, slow answers, echo). Port 0 picks a free port;
// the first line on stdout names the address, and test fixtures and
// scripts/demo read it from there. The next lines name the demo device's login
// code and its big-screen page with the page's screen key. Options and
// settings: README.md.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { createDevServer, DEFAULT_THEMES_DIR } = require('./app');

function parseArgs(argv) {
  const args = {
    port: 0,
    host: '127.0.0.1',
    data: null,
    themes: DEFAULT_THEMES_DIR,
    'public-url': null,
    'demo-code': process.env.PAGELIFT_DEMO_CODE || null,
    'tls-cert': null,
    'tls-key': null,
    'test-routes': false,
    'admin-remote': false,
  };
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
  // A reader that went away (a script that read the first line and closed its
  // end) must not take the server down with it.
  process.stdout.on('error', () => {});
  const args = parseArgs(process.argv.slice(2));
  const dataDir = args.data || fs.mkdtempSync(path.join(os.tmpdir(), 'pagelift-devserver-'));
  const readPem = (file) => (file ? fs.readFileSync(file) : null);
  const { server, parts } = createDevServer({
    tlsCert: readPem(args['tls-cert']),
    tlsKey: readPem(args['tls-key']),
    dataDir,
    themesDir: path.resolve(args.themes),
    testRoutes: args['test-routes'],
    allowRemoteAdmin: args['admin-remote'],
    publicUrl: args['public-url'],
    demoCode: args['demo-code'],
  });
  server.listen(args.port, args.host, () => {
    const { port } = server.address();
    const scheme = args['tls-cert'] ? 'https' : 'http';
    const demo = parts.demoDevice;
    process.stdout.write(`pagelift devserver listening on ${scheme}://${args.host}:${port}\n`);
    process.stdout.write(`pagelift devserver demo login code: ${demo.loginCode}\n`);
    // The screen key rides in the fragment, which browsers never send to a server.
    const screen = `${parts.publicBase()}/tv?room=${encodeURIComponent(demo.packId)}#key=${demo.screenKey}`;
    process.stdout.write(`pagelift devserver demo big screen: ${screen}\n`);
  });
  const stop = () => {
    parts.rooms.close();
    server.closeAllConnections();
    server.close(() => process.exit(0));
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
}

main();
