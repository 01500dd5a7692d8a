// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// tools/nat-net's simulated internet, for the node programs that run inside
// it (tests/web/test_internet.mjs, bench/internet.mjs): its addresses, its
// chores, a certificate for its servers, tools/host-public on them, a
// static host's copy of the site, and a host page's invitation.
//
//   net('router', 'B', 'fully-random');  strays()  -> { homeA: 0, ... }
//   const tls = makeCertificate(dir);    // { cert, key, browserArgs }
//   const server = await startPublic(site, 'srv1', ADDRESSES.srv1, tls, { secretFile, runDir, extra });
//   await server.stop();
//   const host = await startStatic(site, tls);   // https://198.18.0.1/
//   host.settings = { servers: [...], iceServers: [] };   // its peer.json from now on
//   host.stop();
//   const link = await invite(page);     // the join link of a host's page
import { spawn, spawnSync } from 'node:child_process';
import { createHash, X509Certificate } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:https';
import { dirname, extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';

const HERE = dirname(fileURLToPath(import.meta.url));
const NAT_NET = join(HERE, 'nat-net');
const HOST_PUBLIC = join(HERE, 'host-public');

export const ADDRESSES = {
  inet: '198.18.0.1', srv1: '198.18.0.10', srv2: '198.18.0.20',
  routers: ['198.18.0.2', '198.18.0.3'],      // the homes' routers, outside
  homes: ['198.19.1.2', '198.19.2.2'],        // the homes
};
export const RELAY_PORT = 3478;

// A chore of tools/nat-net (router, impair, cut, strays, exec), or a failure
// that names it.
export function net(...args) {
  const r = spawnSync(NAT_NET, args, { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`tools/nat-net ${args.join(' ')}: ${r.stderr}`);
  return r.stdout;
}

export function routers(a, b) {
  net('router', 'A', a);
  net('router', 'B', b);
}

export function strays() {
  return Object.fromEntries(net('strays').trim().split('\n').map((l) => l.split(' ')).map(([ns, n]) => [ns, Number(n)]));
}

// One certificate (openssl) for every server of the world, and the flags of
// a Chromium in a home: its key trusted, and only it; host candidates by
// address rather than by mDNS name (which would be asked for on a multicast
// address); no name asked of the machine's resolver, as Chromium does for
// names of its own even when every URL is an address.
export function makeCertificate(dir) {
  const cert = join(dir, 'cert.pem'), key = join(dir, 'key.pem');
  const names = [ADDRESSES.inet, ADDRESSES.srv1, ADDRESSES.srv2].map((a) => `IP:${a}`).join(',');
  const r = spawnSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
                                  '-keyout', key, '-out', cert, '-days', '1', '-subj', '/CN=rebondo test',
                                  '-addext', `subjectAltName=${names}`], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`openssl: ${r.stderr}`);
  const spki = new X509Certificate(readFileSync(cert)).publicKey.export({ type: 'spki', format: 'der' });
  return {
    cert, key,
    browserArgs: [`--ignore-certificate-errors-spki-list=${createHash('sha256').update(spki).digest('base64')}`,
                  '--disable-features=WebRtcHideLocalIpsWithMdns', '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 198.18.*'],
  };
}

// tools/host-public in namespace ns on address, up once it says where; its
// relay may reach the homes' routers. stop() ends it and waits.
export function startPublic(site, ns, address, tls, { secretFile, runDir, extra = [] }) {
  const child = spawn(NAT_NET, ['exec', ns, HOST_PUBLIC, site, '--public', address, '--cert', tls.cert, '--key', tls.key,
                                '--secret-file', secretFile, '--run-dir', runDir,
                                '--relay-allow', ADDRESSES.routers.join('-'), ...extra],
                      { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '', err = '';
  child.stderr.on('data', (d) => { err += d; });
  const ended = new Promise((resolve) => child.once('exit', (code) => resolve(code)));
  return new Promise((resolve, reject) => {
    child.stdout.on('data', (d) => {
      out += d;
      if (/The relay:/.test(out)) resolve({ runDir, stop: () => { child.kill('SIGTERM'); return ended; } });
    });
    ended.then((code) => reject(new Error(`tools/host-public on ${address} ended (${code}): ${out}${err}`)));
  });
}

// A static host: the site's files served from inet over HTTPS with the
// world's certificate, and a peer.json of the caller's (its `settings`,
// which may change between pages). stop() closes it and its connections.
const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.json': 'application/json', '.css': 'text/css', '.png': 'image/png', '.bmp': 'image/bmp' };
export function startStatic(site, tls) {
  const host = { settings: {} };
  const server = createServer({ cert: readFileSync(tls.cert), key: readFileSync(tls.key) }, (req, res) => {
    let path = normalize(decodeURIComponent(new URL(req.url, 'https://x').pathname)).slice(1);
    if (path === '' || path.endsWith('/')) path += 'index.html';
    let body = null;
    if (path === 'peer.json') body = JSON.stringify(host.settings);
    else if (!path.startsWith('..')) try { body = readFileSync(join(site, path)); } catch { body = null; }
    if (body === null) return res.writeHead(404).end();
    res.writeHead(200, { 'Content-Type': TYPES[extname(path)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
    res.end(body);
  });
  host.url = `https://${ADDRESSES.inet}/`;
  host.stop = () => {
    server.close();
    server.closeAllConnections();
  };
  return new Promise((resolve) => server.listen(443, ADDRESSES.inet, () => resolve(host)));
}

// Presses Invite a second player on a host's page: its join link, once shown.
export async function invite(host, timeout = 30000) {
  await host.click('aria/Invite a second player[role="button"]');
  await host.waitForFunction(() => /#join=/.test(document.getElementById('join-link').href), { timeout });
  return host.$eval('#join-link', (a) => a.href);
}
