// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The site's server for tools/play web: the built site, as files, and
// PeerJS's signalling server under peerjs/ on the same port, which the page
// reaches by default (the site's peer.json names another one for a static
// host). The signalling server only introduces the two browsers; the game's
// traffic then goes straight between them, or through a relay (TURN) where
// their routers let nothing else through.
//
//   node web/server/serve.mjs SITE_DIR [--lan | --public ADDRESS] [--port N]
//        [--cert FILE --key FILE] [--ice-secret-file FILE] [--relay HOST[:PORT]]...
//        [--signal URL]... [--ice-ttl SECONDS] [--origin URL]...
//
// Listens on 127.0.0.1, with --lan on the machine's network address (the
// first IPv4 address that is not the loopback's), with --public on ADDRESS;
// over HTTPS with the certificate and key given, and prints the page's URL.
//
// GET ice answers the relays' addresses with credentials that expire
// (coturn's shared secret scheme: the username is the expiry in Unix
// seconds and a visitor's random name, the password the HMAC-SHA1 of the username keyed with the secret
// that the relays share), so that no lasting password sits in the site:
//   {"iceServers": [{urls: [...stun, ...turn], username, credential}], "ttl": SECONDS}
// --relay names each relay (the first is, with --public, ADDRESS:3478); with
// no secret file there is no ice, and the page falls back to peer.json's
// iceServers. --signal lists more signalling servers beside this one in the
// peer.json that this server answers. ice and the signalling path answer
// other sites' pages too (a static host's peer.json can name this server),
// or only those of --origin where given.
import { readFileSync } from 'node:fs';
import { createHmac, randomBytes } from 'node:crypto';
import { createServer as createHttpsServer } from 'node:https';
import { networkInterfaces } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

import express from 'express';
import { ExpressPeerServer } from 'peer';

const DEFAULT_PORT = 8000;
const SIGNALLING_PATH = '/peerjs';
const ICE_PATH = '/ice';
const RELAY_PORT = 3478;              // STUN and TURN, UDP and TCP
const DEFAULT_TTL_S = 3600;           // a credential's life
const MAX_TTL_S = 6 * 3600;           // hours at most: a game, not a subscription
const USER_TAG = 'rebondo';           // after the expiry in the username, with
const USER_ID_BYTES = 6;              // this many random bytes
const MAX_WAITING_PEERS = 20000;      // hosts waiting with an open invitation, and their guests
const USAGE = 'usage: node serve.mjs SITE_DIR [--lan | --public ADDRESS] [--port N] [--cert FILE --key FILE]\n' +
              '       [--ice-secret-file FILE] [--relay HOST[:PORT]]... [--signal URL]... [--ice-ttl S] [--origin URL]...';

function fail(message, status = 1) {
  console.error(`serve.mjs: ${message}`);
  process.exit(status);
}

function lanAddress() {
  for (const addresses of Object.values(networkInterfaces())) {
    for (const a of addresses) {
      if (a.family === 'IPv4' && !a.internal) return a.address;
    }
  }
  return null;
}

// The file's bytes, or a clear end naming it and what it was for.
function readOrFail(file, what) {
  try {
    return readFileSync(file);
  } catch (e) {
    return fail(`${what} ${file}: ${e.code === 'ENOENT' ? 'no such file' : e.message}`);
  }
}

// A relay's STUN and TURN addresses, UDP and TCP, from HOST or HOST:PORT
// (an IPv6 address in brackets).
function relayUrls(relay) {
  const hostPort = /:\d+$/.test(relay) && !/^[^[]*:.*:/.test(relay) ? relay : `${relay}:${RELAY_PORT}`;
  return [`stun:${hostPort}`, `turn:${hostPort}?transport=udp`, `turn:${hostPort}?transport=tcp`];
}

// Credentials for every listed relay, valid ttl seconds from now.
function iceAnswer(secret, relays, ttl, now = Date.now()) {
  // Each visitor a name of its own: the relay's quotas count by name.
  const username = `${Math.floor(now / 1000) + ttl}:${USER_TAG}-${randomBytes(USER_ID_BYTES).toString('hex')}`;
  const credential = createHmac('sha1', secret).update(username).digest('base64');
  return { iceServers: relays.map((r) => ({ urls: relayUrls(r), username, credential })), ttl };
}

function main() {
  const { values, positionals } = parseArgs({
    allowPositionals: true,
    options: {
      lan: { type: 'boolean' }, public: { type: 'string' }, port: { type: 'string' },
      cert: { type: 'string' }, key: { type: 'string' },
      'ice-secret-file': { type: 'string' }, relay: { type: 'string', multiple: true, default: [] },
      signal: { type: 'string', multiple: true, default: [] }, 'ice-ttl': { type: 'string' },
      origin: { type: 'string', multiple: true, default: [] },
    },
  });
  const site = positionals[0];
  const port = values.port === undefined ? DEFAULT_PORT : Number(values.port);
  const ttl = values['ice-ttl'] === undefined ? DEFAULT_TTL_S : Number(values['ice-ttl']);
  if (!site || positionals.length !== 1 || !Number.isInteger(port) || port < 0 || port > 65535 ||
      (values.lan && values.public) || !values.cert !== !values.key) fail(USAGE, 2);
  if (!Number.isInteger(ttl) || ttl < 1 || ttl > MAX_TTL_S) fail(`--ice-ttl ${values['ice-ttl']}: 1 to ${MAX_TTL_S} seconds`, 2);
  const address = values.public || (values.lan ? lanAddress() : '127.0.0.1');
  if (!address) fail('--lan: this machine has no network address (only the loopback)');
  const tls = values.cert ? { cert: readOrFail(values.cert, 'certificate'), key: readOrFail(values.key, 'key') } : null;
  const secret = values['ice-secret-file'] ? readOrFail(values['ice-secret-file'], 'relay secret').toString().trim() : null;
  if (values['ice-secret-file'] && !secret) fail(`relay secret ${values['ice-secret-file']}: empty`);
  const relays = values.relay;
  if (secret && relays.length === 0) fail('--ice-secret-file without a --relay to give credentials for', 2);
  let peerJson;
  try {
    peerJson = JSON.parse(readFileSync(join(site, 'peer.json'), 'utf8'));
  } catch (e) {
    fail(`${join(site, 'peer.json')}: ${e.message}`);
  }

  const app = express();
  const cors = (req, res, next) => {
    const origin = req.get('Origin');
    if (origin && (values.origin.length === 0 || values.origin.includes(origin))) {
      res.set('Access-Control-Allow-Origin', values.origin.length ? origin : '*');
      res.set('Vary', 'Origin');
    }
    next();
  };
  // The site's settings, with this server's relays and the other
  // signalling servers: this one first, so a host without a choice of
  // its own comes here.
  app.get('/peer.json', (req, res) => {
    const servers = [].concat(peerJson.servers || peerJson.server || 'peerjs/');
    const settings = { ...peerJson, servers: [...servers, ...values.signal] };
    if (secret) settings.ice = ICE_PATH.slice(1);
    else delete settings.ice;  // none to ask for: the page takes iceServers as they are
    res.set('Cache-Control', 'no-cache').json(settings);
  });
  app.get(ICE_PATH, cors, (req, res) => {
    res.set('Cache-Control', 'no-store');
    if (!secret) res.status(404).json({ iceServers: [], ttl: 0 });
    else res.json(iceAnswer(secret, relays, ttl));
  });
  // Every answer afresh: the page and its service worker decide what to keep.
  app.use(express.static(site, { setHeaders: (res) => res.set('Cache-Control', 'no-cache') }));
  const server = tls ? createHttpsServer(tls, app) : null;
  const listening = () => {
    const scheme = tls ? 'https' : 'http', at = http.address().port;
    const host = address.includes(':') ? `[${address}]` : address;
    const url = `${scheme}://${host}${at === (tls ? 443 : 80) ? '' : `:${at}`}/`;
    console.log(values.lan || values.public
      ? `Rebondo in a browser: ${url}   (open it on both devices; Ctrl+C stops the server)`
      : `Rebondo in a browser: ${url}   (Ctrl+C stops the server)`);
  };
  const http = tls ? server.listen(port, address, listening) : app.listen(port, address, listening);
  http.on('error', (e) => fail(`${address}:${port}: ${e.code === 'EADDRINUSE' ? 'the port is taken' : e.message}`));
  const corsOptions = values.origin.length ? { origin: values.origin } : { origin: true };
  app.use(SIGNALLING_PATH, ExpressPeerServer(http, { path: '/', corsOptions, concurrent_limit: MAX_WAITING_PEERS }));
  // Ctrl+C or a stop: the open connections (the signalling server's sockets)
  // would keep the server up, so the process ends here.
  for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => process.exit(0));
}

main();
