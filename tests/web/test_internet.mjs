// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// A second player in another home: the host's Chromium in homeA and the
// second player's in homeB, each behind a home router that masquerades,
// across tools/nat-net's simulated internet, with the site of
// tools/host-public (tools/play web --public) on srv1 and srv2: HTTPS with a
// certificate made here, signalling, and a coturn relay each. The driver
// runs in inet (the internet), where it also serves a static host's copy of
// the site whose peer.json names the servers.
//   tools/nat-net node test_internet.mjs SITE_DIR ROOT
// The tests run in order, some on what the one before left. The page's
// path (body.dataset.peerPath), failure (peerFailure) and the host's view
// of its guest (dataset.guest) are the page's promise to this test.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { createHmac } from 'node:crypto';
import { chmodSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync,
         writeFileSync } from 'node:fs';
import { request } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { chromiumVersion, startBrowser } from '../../tools/browser/browser.mjs';
import { ADDRESSES, RELAY_PORT, invite, makeCertificate, net, routers, startPublic, startStatic,
         strays } from '../../tools/nat-net.mjs';
import { recordHost, sameStillPicture } from './fixture.mjs';
import { randomId, signallingPeers } from './signalling.mjs';
import { turnCredentials, turnSession } from './turn.mjs';

const [siteDir, root] = process.argv.slice(2);
if (!root) {
  console.error('usage: tools/nat-net node test_internet.mjs SITE_DIR ROOT');
  process.exit(2);
}
const NAT_NET = join(root, 'tools/nat-net');
const HOST_PUBLIC = join(root, 'tools/host-public');
const { inet: INET, srv1: SRV1, srv2: SRV2, routers: ROUTERS, homes: HOMES } = ADDRESSES;
const TTL_S = 3600;                   // the ice's credentials' life (serve.mjs's default)
const FAIL_MS = 10000;                // a page that cannot connect says so within this
const STEP_MS = 30000;                // anything else the pages do, at most
const CUT_MS = 5000;                  // the second device's network gone this long
const DELAY_MS = 40, LOSS_PERCENT = 2;
const PRESSES = 20;                   // presses that must all cross, in order, once
const FLOOD_OFFERS = 3000, FLOOD_ALLOCATIONS = 3000, FLOOD_PARALLEL = 100;
const FLOOD_MS = 120000;              // the flood ends within this, bounded
const CAP_WINDOW_S = 4, CHUNK_BYTES = 1000, TICK_MS = 10;
const CAP_SLACK = 1.5;                // what the relay lets through, at most, over its cap
const UP = 273, DOWN = 274;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const work = mkdtempSync(join(tmpdir(), 'rebondo-internet-'));
const secretFile = join(work, 'relay-secret');
let tls, cert, key;
const startPublicOn = (ns, address, extra = []) =>
  startPublic(siteDir, ns, address, tls, { secretFile, runDir: join(work, `run-${ns}`), extra });

// GET over HTTPS, the certificate checked against the test's own.
function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    request(url, { ca: readFileSync(cert), headers }, (res) => {
      let body = '';
      res.on('data', (d) => { body += d; });
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body }));
    }).on('error', reject).end();
  });
}

// ---------------------------------------------------------------------------
// The pages
// ---------------------------------------------------------------------------

const screenIs = (page, screen) =>
  page.waitForFunction((want) => document.body.dataset.screen === want, { timeout: STEP_MS }, screen);
const flips = (page) => page.evaluate(() => window.rebondoTest.flips);

// The host's page at url, its invitation, and the second page from its link.
async function meet(url) {
  const host = await homeA.open({ url, setup: { fn: recordHost } });
  await screenIs(host, 'menu');
  const link = await invite(host, STEP_MS);
  const guest = await homeB.open({ url: link });
  return { host, guest, link };
}

// Routers a and b, a match on the host's page with the second page
// connected through `path` (direct or relay): both pages, which the caller closes.
async function matchThrough(a, b, path) {
  routers(a, b);
  const { host, guest } = await meet(SITE1);
  try {
    assert.equal(await pathOf(host, guest), path);
    await host.keyboard.press('b');
    await screenIs(host, 'play');
  } catch (e) {
    await closeAll(guest, host);
    throw e;
  }
  return { host, guest };
}

// Both pages connected: the path they say.
async function pathOf(host, guest) {
  const path = (page) => page.waitForFunction(() => document.body.dataset.peerPath, { timeout: STEP_MS })
    .then((h) => h.jsonValue());
  const [h, g] = await Promise.all([path(host), path(guest)]);
  assert.equal(h, g, 'both pages say the same path');
  return h;
}

// Presses Up and Down on the second page, n in all, and the keys the host's
// game took for them: each once, in order.
async function pressesCross(host, guest, n) {
  await host.evaluate(() => { window.rebondoTest.keys = []; });
  const want = [];
  for (let i = 0; i < n; i++) {
    const sym = i % 2 ? DOWN : UP;
    await guest.keyboard.press(sym === UP ? 'ArrowUp' : 'ArrowDown');
    want.push([sym, true], [sym, false]);
  }
  await host.waitForFunction((count) => window.rebondoTest.keys.length >= count, { timeout: STEP_MS }, want.length)
    .catch(() => {});
  await sleep(500);
  assert.deepEqual(await host.evaluate(() => window.rebondoTest.keys.map(([s, d]) => [s, d])), want,
                   'every press once, in order');
}

// The page's failure, within FAIL_MS of its opening: its word and its line.
async function failureOf(page, since) {
  const left = Math.max(1, since + FAIL_MS - Date.now());
  const word = await page.waitForFunction(() => document.body.dataset.peerFailure, { timeout: left })
    .then((h) => h.jsonValue());
  const line = await page.evaluate(() => document.getElementById('message').textContent);
  assert.doesNotMatch(line, /signalling/i, `the signalling server answered, so it is not to blame: "${line}"`);
  return { word, line };
}

async function closeAll(...pages) {
  for (const p of pages) await p?.close().catch(() => {});
}

// ---------------------------------------------------------------------------

let srv1, srv2, staticHost, homeA, homeB;
const SITE1 = `https://${SRV1}/`, SITE2 = `https://${SRV2}/`, STATIC = `https://${INET}/`;

before(async () => {
  console.log(`${chromiumVersion()}, node ${process.version}, ${spawnSync('turnserver', ['--version'], { encoding: 'utf8' }).stdout.trim()}`);
  tls = makeCertificate(work);
  ({ cert, key } = tls);
  writeFileSync(secretFile, `${randomId()}\n`, { mode: 0o600 });
  const args = tls.browserArgs;
  homeA = await startBrowser(siteDir, { base: SITE1, netns: 'homeA', args });
  homeB = await startBrowser(siteDir, { base: SITE1, netns: 'homeB', args });
});

after(async () => {
  await homeA?.stop();
  await homeB?.stop();
  await srv1?.stop();
  await srv2?.stop();
  staticHost?.stop();
  rmSync(work, { recursive: true, force: true });
});

test('bad set-up: one line naming the fault, status 1, nothing left running', async (t) => {
  // A PATH without coturn: every other program of /usr/bin and /bin.
  const bin = join(work, 'bin-without-coturn');
  mkdirSync(bin);
  const linked = new Set(['turnserver']);
  for (const dir of ['/usr/bin', '/bin']) {
    for (const name of readdirSync(dir).filter((n) => !linked.has(n))) {
      symlinkSync(join(dir, name), join(bin, name));
      linked.add(name);
    }
  }
  const other = join(work, 'other');
  mkdirSync(other);
  spawnSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
                        '-keyout', join(other, 'key.pem'), '-out', join(other, 'cert.pem'), '-days', '1', '-subj', '/CN=other']);
  const open = join(work, 'open-secret');
  writeFileSync(open, 'x\n');
  chmodSync(open, 0o644);
  // Something on the ports first: the site's, then the relay's.
  const holder = (proto, port) => spawn(NAT_NET, ['exec', 'srv1', 'node', '-e',
    proto === 'tcp' ? `require('net').createServer().listen(${port}, '${SRV1}')`
                    : `require('dgram').createSocket('udp4').bind(${port}, '${SRV1}')`], { stdio: 'ignore' });
  const base = ['--public', SRV1, '--cert', cert, '--key', key, '--run-dir', join(work, 'run-bad')];
  const cases = [
    { name: 'coturn missing', args: base, env: { PATH: `${bin}:/usr/sbin:/sbin` }, says: /coturn is missing/ },
    { name: 'no certificate', args: ['--public', SRV1, '--key', key], says: /--cert FILE is needed/ },
    { name: 'an unreadable certificate', args: ['--public', SRV1, '--cert', join(work, 'none.pem'), '--key', key],
      says: /none\.pem: cannot be read/ },
    { name: 'a key of another certificate', args: ['--public', SRV1, '--cert', cert, '--key', join(other, 'key.pem')],
      says: /is not the key of/ },
    { name: 'an address of another machine', args: ['--public', '198.18.0.99', '--cert', cert, '--key', key],
      says: /198\.18\.0\.99 is none of this machine's addresses/ },
    { name: 'a secret others may read', args: [...base, '--secret-file', open], says: /open-secret: others may read it/ },
    { name: 'a secret that is a folder', args: [...base, '--secret-file', other], says: /other: cannot be read/ },
    { name: 'the site\'s port taken', args: base, hold: ['tcp', 443], says: /port 443 \(TCP, the site\) is taken/ },
    { name: 'the relay\'s UDP port taken', args: base, hold: ['udp', RELAY_PORT], says: /port 3478 \(UDP, the relay\) is taken/ },
    { name: 'the relay may not reach its own address', args: [...base, '--relay-allow', `${SRV1}-${SRV2}`],
      says: /holds this machine's own address 198\.18\.0\.10/ },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const held = c.hold && holder(...c.hold);
      try {
        if (held) await sleep(500);
        const r = spawnSync(NAT_NET, ['exec', 'srv1', HOST_PUBLIC, siteDir, ...c.args],
                            { encoding: 'utf8', env: { ...process.env, ...c.env }, timeout: STEP_MS });
        assert.equal(r.status, 1, r.stderr);
        const lines = r.stderr.trim().split('\n');
        assert.equal(lines.length, 1, `one line: ${r.stderr}`);
        assert.match(lines[0], c.says);
        assert.match(lines[0], /^tools\/host-public: /);
      } finally {
        held?.kill();
      }
      await sleep(200);
      const left = net('exec', 'srv1', 'ss', '-Hlntu').trim();
      assert.equal(left, '', `nothing listens on srv1 after: ${left}`);
    });
  }
});

test('the servers: HTTPS with the operator\'s certificate, ice with credentials that expire, CORS for other sites, no secret in sight', async () => {
  srv1 = await startPublicOn('srv1', SRV1);
  srv2 = await startPublicOn('srv2', SRV2, ['--relay', SRV1, '--signal', `${SITE1}peerjs/`]);
  staticHost = await startStatic(siteDir, tls);
  const secret = readFileSync(secretFile, 'utf8').trim();
  for (const [site, relays] of [[SITE1, [SRV1]], [SITE2, [SRV2, SRV1]]]) {
    const page = await get(site);
    assert.equal(page.status, 200);
    const before = Math.floor(Date.now() / 1000);
    const ice = await get(`${site}ice`, { Origin: 'https://friends.example' });
    assert.equal(ice.status, 200);
    assert.equal(ice.headers['cache-control'], 'no-store');
    assert.equal(ice.headers['access-control-allow-origin'], '*', 'a static host\'s page may ask');
    const answer = JSON.parse(ice.body);
    assert.equal(answer.ttl, TTL_S);
    assert.deepEqual(answer.iceServers.map((s) => s.urls), relays.map((r) => [
      `stun:${r}:${RELAY_PORT}`, `turn:${r}:${RELAY_PORT}?transport=udp`, `turn:${r}:${RELAY_PORT}?transport=tcp`]));
    for (const { username, credential } of answer.iceServers) {
      const [expiry, tag] = username.split(':');
      assert.match(tag, /^rebondo-[0-9a-f]{12}$/, 'a name of its own: the relay counts its quotas by name');
      assert.ok(Number(expiry) >= before + TTL_S && Number(expiry) <= before + TTL_S + 5, `expires in ${TTL_S} s: ${username}`);
      assert.equal(credential, createHmac('sha1', secret).update(username).digest('base64'));
    }
    const settings = JSON.parse((await get(`${site}peer.json`)).body);
    assert.equal(settings.ice, 'ice');
    assert.equal(settings.servers[0], 'peerjs/');
    for (const body of [ice.body, JSON.stringify(settings), page.body]) assert.ok(!body.includes(secret), 'the secret stays on the server');
    const signal = await get(`${site}peerjs/peerjs/id`, { Origin: 'https://friends.example' });
    assert.equal(signal.status, 200);
    assert.equal(signal.headers['access-control-allow-origin'], 'https://friends.example');
  }
  assert.deepEqual(JSON.parse((await get(`${SITE2}peer.json`)).body).servers, ['peerjs/', `${SITE1}peerjs/`]);
});

test('the relay: a fresh credential allocates, an expired or wrongly signed one gets 401; it reaches the routers, not itself, the other server, the homes or private networks (403)', async (t) => {
  const secret = readFileSync(secretFile, 'utf8').trim();
  const creds = { fresh: turnCredentials(secret, TTL_S), expired: turnCredentials(secret, -60),
                  'wrong secret': turnCredentials('not the secret', TTL_S) };
  for (const [name, want] of [['fresh', 200], ['expired', 401], ['wrong secret', 401]]) {
    await t.test(`${name}: ${want}`, async () => {
      const relay = await turnSession(SRV1, RELAY_PORT);
      try {
        const { status, relayed } = await relay.allocate(creds[name].username, creds[name].credential);
        assert.equal(status, want);
        if (want === 200) assert.match(relayed, new RegExp(`^${SRV1.replace(/\./g, '\\.')}:\\d+$`));
      } finally {
        await relay.close();
      }
    });
  }
  const relay = await turnSession(SRV1, RELAY_PORT);
  try {
    assert.equal((await relay.allocate(creds.fresh.username, creds.fresh.credential)).status, 200);
    const peers = [[ROUTERS[0], 200], [ROUTERS[1], 200], [SRV1, 403], [SRV2, 403], [INET, 403], [HOMES[0], 403],
                   [HOMES[1], 403], ['127.0.0.1', 403], ['10.0.0.1', 403], ['172.16.0.1', 403], ['192.168.1.1', 403],
                   ['169.254.169.254', 403], ['100.64.0.1', 403], ['0.0.0.0', 403], ['224.0.0.1', 403]];
    for (const [peer, want] of peers) {
      await t.test(`a permission for ${peer}: ${want}`, async () => assert.equal(await relay.permit(peer), want));
    }
  } finally {
    await relay.close();
  }
});

// A peer in homeA that opens its router toward the relayed address, then
// counts the bytes that come back over `seconds`.
const COUNTER = `
  const dgram = require('dgram');
  const [ip, port, seconds] = process.argv.slice(1);
  const s = dgram.createSocket('udp4');
  let bytes = 0;
  s.on('message', (m) => { bytes += m.length; });
  s.bind(0, () => {
    const hello = setInterval(() => s.send('hello', Number(port), ip), 100);
    setTimeout(() => { clearInterval(hello); console.log(bytes); process.exit(0); }, Number(seconds) * 1000);
  });`;

test('the relay caps a session: four times the cap sent through it, about the cap comes out', async () => {
  const cap = Number(/^max-bps=(\d+)$/m.exec(readFileSync(join(srv1.runDir, 'turnserver.conf'), 'utf8'))[1]);
  const { username, credential } = turnCredentials(readFileSync(secretFile, 'utf8').trim(), TTL_S);
  const relay = await turnSession(SRV1, RELAY_PORT);
  try {
    const { status, relayed } = await relay.allocate(username, credential);
    assert.equal(status, 200);
    assert.equal(await relay.permit(ROUTERS[0]), 200);
    const [ip, port] = relayed.split(':');
    const peer = spawn(NAT_NET, ['exec', 'homeA', 'node', '-e', COUNTER, ip, port, String(CAP_WINDOW_S + 2)],
                       { stdio: ['ignore', 'pipe', 'inherit'] });
    const counted = new Promise((resolve) => {
      let out = '';
      peer.stdout.on('data', (d) => { out += d; });
      peer.once('exit', () => resolve(Number(out.trim())));
    });
    // The peer's outside address, from its first hello; then four times
    // the cap at it, in CHUNK_BYTES datagrams, for CAP_WINDOW_S.
    const from = await new Promise((resolve) => relay.onData((data, address) => resolve(address)));
    const [peerIp, peerPort] = from.split(':');
    const chunk = Buffer.alloc(CHUNK_BYTES, 7);
    const perTick = Math.ceil((4 * cap * TICK_MS) / 1000 / CHUNK_BYTES);
    const start = Date.now();
    while (Date.now() - start < CAP_WINDOW_S * 1000) {
      for (let i = 0; i < perTick; i++) relay.send(peerIp, Number(peerPort), chunk);
      await sleep(TICK_MS);
    }
    const rate = (await counted) / CAP_WINDOW_S;
    console.log(`relay cap ${cap} B/s: ${(4 * cap)} B/s sent, ${rate.toFixed(0)} B/s came out`);
    assert.ok(rate > 0, 'the relay relays');
    assert.ok(rate < CAP_SLACK * cap, `at most about the cap: ${rate.toFixed(0)} B/s of ${cap}`);
  } finally {
    await relay.close();
  }
});

// The relay's configuration as tools/host-public wrote it, but for the
// range of this test's internet and the test's allowance, on another port:
// what is left must refuse the private networks and the server itself, and
// nothing more (an ordinary address such as a router's is reachable).
test('the relay\'s refusals alone: private networks and the server refused, an ordinary address reachable', async (t) => {
  const conf = join(work, 'relay-only-denials.conf');
  const PORT = RELAY_PORT + 1;
  writeFileSync(conf, readFileSync(join(srv1.runDir, 'turnserver.conf'), 'utf8').split('\n')
    .filter((l) => !/^allowed-peer-ip=|^denied-peer-ip=198\.18\.0\.0-198\.19\.255\.255$/.test(l))
    .map((l) => l.replace(/^listening-port=.*/, `listening-port=${PORT}`)
      .replace(/^(userdb|pidfile|log-file)=.*/, (_, k) => `${k}=${join(work, `relay-only-denials.${k}`)}`))
    .join('\n'), { mode: 0o600 });
  const coturn = spawn(NAT_NET, ['exec', 'srv1', 'turnserver', '-c', conf], { stdio: 'ignore' });
  const ended = new Promise((resolve) => coturn.once('exit', resolve));
  try {
    await sleep(1000);
    const { username, credential } = turnCredentials(readFileSync(secretFile, 'utf8').trim(), TTL_S);
    const relay = await turnSession(SRV1, PORT);
    try {
      assert.equal((await relay.allocate(username, credential)).status, 200);
      for (const [peer, want] of [[ROUTERS[0], 200], [ROUTERS[1], 200], [SRV1, 403], ['10.1.2.3', 403],
                                  ['192.168.0.1', 403], ['127.0.0.1', 403]]) {
        await t.test(`${peer}: ${want}`, async () => assert.equal(await relay.permit(peer), want));
      }
    } finally {
      await relay.close();
    }
  } finally {
    coturn.kill();
    await ended;
  }
});

const PATHS = [
  { a: 'keep', b: 'keep', path: 'direct' },
  { a: 'keep', b: 'fully-random', path: 'relay' },
  { a: 'fully-random', b: 'keep', path: 'relay' },
  { a: 'random', b: 'fully-random', path: 'relay' },
];
for (const { a, b, path } of PATHS) {
  test(`routers ${a} and ${b}: connected ${path}, the presses cross`, async () => {
    routers(a, b);
    const { host, guest } = await meet(SITE1);
    try {
      assert.equal(await pathOf(host, guest), path);
      await pressesCross(host, guest, 2);
    } finally {
      await closeAll(guest, host);
    }
  });
}

// A second page that cannot reach the host: its failure's word within 10 s.
const FAILURES = [
  { name: 'no relay on the site: the second page says so within 10 s, and why',
    routers: ['keep', 'keep'], iceServers: () => [], want: 'no-relay' },
  { name: 'an expired relay credential: the second page says the relay refused, within 10 s',
    routers: ['fully-random', 'fully-random'],
    iceServers: () => {
      const { username, credential } = turnCredentials(readFileSync(secretFile, 'utf8').trim(), -60);
      return [{ urls: [`turn:${SRV1}:${RELAY_PORT}?transport=udp`], username, credential }];
    },
    want: 'relay-refused' },
];
for (const c of FAILURES) {
  test(c.name, async () => {
    routers(...c.routers);
    staticHost.settings = { servers: [`${SITE1}peerjs/`], iceServers: c.iceServers() };
    const host = await homeA.open({ url: STATIC, setup: { fn: recordHost } });
    let guest;
    try {
      await screenIs(host, 'menu');
      const link = await invite(host, STEP_MS);
      const since = Date.now();
      guest = await homeB.open({ url: link });
      const { word } = await failureOf(guest, since);
      assert.equal(word, c.want);
    } finally {
      await closeAll(guest, host);
    }
  });
}

for (const { a, b, path } of [PATHS[0], PATHS[1]]) {
  test(`${DELAY_MS} ms each way and ${LOSS_PERCENT} % lost on each router, ${path}: every press once and in order, the same picture once still`, async () => {
    const { host, guest } = await matchThrough(a, b, path);
    try {
      net('impair', 'A', String(DELAY_MS), String(LOSS_PERCENT));
      net('impair', 'B', String(DELAY_MS), String(LOSS_PERCENT));
      await pressesCross(host, guest, PRESSES);
      await host.keyboard.press('Space');
      await screenIs(host, 'ended');
      await sameStillPicture(host, guest, path, STEP_MS);
    } finally {
      net('impair', 'A', '0', '0');
      net('impair', 'B', '0', '0');
      await closeAll(guest, host);
    }
  });
}

test(`the second device's network cut for ${CUT_MS / 1000} s: away, then back in the same seat, the host's game never waiting`, async () => {
  const { host, guest } = await matchThrough('keep', 'fully-random', 'relay');
  try {
    const guestIs = (want, timeout) => host.waitForFunction((w) => document.body.dataset.guest === w, { timeout }, want);
    await guestIs('here', STEP_MS);
    net('cut', 'B', 'on');
    const from = await flips(host);
    await guestIs('away', CUT_MS);
    await sleep(Math.max(0, CUT_MS - 1000));
    assert.ok(await flips(host) > from + 60, 'the host\'s game went on');
    net('cut', 'B', 'off');
    await guestIs('here', STEP_MS);
    await pressesCross(host, guest, 2);
  } finally {
    net('cut', 'B', 'off');
    await closeAll(guest, host);
  }
});

test(`a flood of ${FLOOD_OFFERS} join attempts and ${FLOOD_ALLOCATIONS} relay allocations with wrong secrets leaves a game in progress alone`, async () => {
  const { host, guest } = await matchThrough('keep', 'fully-random', 'relay');
  try {
    const ca = readFileSync(cert);
    const start = Date.now();
    const flood = (async () => {
      // Join attempts: offers to hosts no one is, from many peers at once.
      const peers = await signallingPeers(`${SITE1}peerjs/`, Array.from({ length: FLOOD_PARALLEL }, randomId), { ca });
      let expired = 0;
      await Promise.all(peers.map(async (p, i) => {
        for (let n = i; n < FLOOD_OFFERS; n += peers.length) {
          p.send({ type: 'OFFER', dst: randomId(), payload: { type: 'data', connectionId: `dc_${n}`, sdp: {} } });
        }
        for (let n = i; n < FLOOD_OFFERS; n += peers.length) {
          await p.next((m) => m.type === 'EXPIRE').then(() => { expired++; }, () => {});
        }
        p.close();
      }));
      // Relay allocations with credentials signed with another secret: the
      // answers by status. Any 4xx refuses; 401 is the usual one, but a
      // request retried under the flood may meet another.
      const wrong = turnCredentials('a guess', TTL_S);
      const answers = {};
      for (let i = 0; i < FLOOD_ALLOCATIONS; i += FLOOD_PARALLEL) {
        await Promise.all(Array.from({ length: Math.min(FLOOD_PARALLEL, FLOOD_ALLOCATIONS - i) }, async () => {
          const relay = await turnSession(SRV1, RELAY_PORT);
          const { status } = await relay.allocate(wrong.username, wrong.credential);
          answers[status] = (answers[status] || 0) + 1;
          await relay.close();
        }));
      }
      return { expired, answers };
    })();
    // Meanwhile the two play on.
    const from = await flips(host);
    await pressesCross(host, guest, PRESSES);
    const { expired, answers } = await flood;
    const took = Date.now() - start;
    console.log(`flood: ${expired} offers expired, allocations answered ${JSON.stringify(answers)}, in ${took} ms`);
    assert.ok(took < FLOOD_MS, `the flood is bounded: ${took} ms`);
    const refused = Object.entries(answers).filter(([status]) => status >= 400 && status < 500);
    assert.equal(refused.reduce((sum, [, n]) => sum + n, 0), FLOOD_ALLOCATIONS,
                 `every wrong allocation refused: ${JSON.stringify(answers)}`);
    assert.ok(expired > 0, 'the signalling server answered the join attempts');
    await pressesCross(host, guest, PRESSES);
    assert.ok(await flips(host) > from, 'the host\'s game went on');
    assert.equal(await host.evaluate(() => document.body.dataset.guest), 'here');
    assert.equal(await guest.evaluate(() => document.body.dataset.peerPath), 'relay');
  } finally {
    await closeAll(guest, host);
  }
});

test('two signalling servers and two relays on a static host\'s site: the host on the second, its guest follows the link there', async () => {
  routers('fully-random', 'fully-random');
  staticHost.settings = { servers: [`${SITE1}peerjs/`, `${SITE2}peerjs/`], ice: `${SITE2}ice`, iceServers: [] };
  // The first one gone: the host finds the second.
  await srv1.stop();
  srv1 = null;
  const host = await homeA.open({ url: STATIC, setup: { fn: recordHost } });
  let guest;
  try {
    await screenIs(host, 'menu');
    const link = await invite(host, STEP_MS);
    assert.equal(new URLSearchParams(new URL(link).hash.slice(1)).get('via'), `${SITE2}peerjs/`, link);
    // The first one back: the guest must still go where the link says.
    srv1 = await startPublicOn('srv1', SRV1);
    guest = await homeB.open({ url: link });
    assert.equal(await pathOf(host, guest), 'relay');
    await pressesCross(host, guest, 2);
  } finally {
    await closeAll(guest, host);
    srv1 ||= await startPublicOn('srv1', SRV1);
  }
});

test('the signalling server stops once the second player is in: the game goes on', async () => {
  routers('keep', 'keep');
  const { host, guest } = await meet(SITE1);
  try {
    assert.equal(await pathOf(host, guest), 'direct');
    await srv1.stop();
    srv1 = null;
    await host.keyboard.press('b');
    await screenIs(host, 'play');
    await sleep(3000);
    await pressesCross(host, guest, PRESSES);
    assert.equal(await host.evaluate(() => document.body.dataset.guest), 'here');
  } finally {
    await closeAll(guest, host);
  }
});

test('nothing left the simulated internet: no packet addressed outside 198.18.0.0/15', () => {
  const counts = strays();
  assert.equal(counts.homeA, 0);
  assert.equal(counts.homeB, 0);
  assert.deepEqual(Object.values(counts).filter((n) => n !== 0), [], JSON.stringify(counts));
});
