// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The site's server for tools/play web: the built site, as files, and
// PeerJS's signalling server under peerjs/ on the same port, which the page
// reaches by default (the site's peer.json names another one for a static
// host). The signalling server only introduces the two browsers; the game's
// traffic then goes straight between them.
//
//   node web/server/serve.mjs SITE_DIR [--lan] [--port N]
//
// Listens on 127.0.0.1, or with --lan on the machine's network address (the
// first IPv4 address that is not the loopback's), and prints the page's URL.
import { networkInterfaces } from 'node:os';
import { parseArgs } from 'node:util';

import express from 'express';
import { ExpressPeerServer } from 'peer';

const DEFAULT_PORT = 8000;
const SIGNALLING_PATH = '/peerjs';

function lanAddress() {
  for (const addresses of Object.values(networkInterfaces())) {
    for (const a of addresses) {
      if (a.family === 'IPv4' && !a.internal) return a.address;
    }
  }
  return null;
}

function main() {
  const { values, positionals } = parseArgs({
    allowPositionals: true,
    options: { lan: { type: 'boolean' }, port: { type: 'string' } },
  });
  const site = positionals[0];
  const port = values.port === undefined ? DEFAULT_PORT : Number(values.port);
  if (!site || positionals.length !== 1 || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('usage: node serve.mjs SITE_DIR [--lan] [--port N]');
    process.exit(2);
  }
  const address = values.lan ? lanAddress() : '127.0.0.1';
  if (!address) {
    console.error('serve.mjs: --lan: this machine has no network address (only the loopback)');
    process.exit(1);
  }
  const app = express();
  // Every answer afresh: the page and its service worker decide what to keep.
  app.use(express.static(site, { setHeaders: (res) => res.set('Cache-Control', 'no-cache') }));
  const server = app.listen(port, address, () => {
    const url = `http://${address}:${server.address().port}/`;
    console.log(values.lan
      ? `Rebondo in a browser: ${url}   (open it on both devices of this network; Ctrl+C stops the server)`
      : `Rebondo in a browser: ${url}   (Ctrl+C stops the server)`);
  });
  server.on('error', (e) => {
    console.error(`serve.mjs: ${address}:${port}: ${e.message}`);
    process.exit(1);
  });
  app.use(SIGNALLING_PATH, ExpressPeerServer(server, { path: '/' }));
  // Ctrl+C or a stop: the open connections (the signalling server's sockets)
  // would keep the server up, so the process ends here.
  for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => process.exit(0));
}

main();
