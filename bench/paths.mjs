// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// Whether a friend in another home gets in, and how: the host's Chromium in
// homeA, the friend's in homeB, across tools/nat-net's simulated internet
// (bench/run runs this inside it), for each way the routers give outside
// ports (the host's keeps one per socket; the friend's keeps one per socket,
// or gives a new one per destination; then both give a new one) and each
// ICE setting a site may have: none, STUN only (srv1's coturn), STUN + TURN
// (tools/host-public's `ice`, credentials that expire). The pages come from
// a static host's copy of the site (tools/nat-net.mjs) whose peer.json says
// the setting, with srv1's signalling server. For each try: connected or
// not, the time from the join page's opening (its navigation) to its first
// saying a path (body.dataset.peerPath), and SETTLE_MS later the path it
// says and the round trip its status line shows (a connection may start
// through the relay and move to a direct pair once that answers too: the
// first path is then named as well); or the failure it says
// (dataset.peerFailure) and the time to that. RUNS tries each, the
// routers' UDP mappings fresh each time. Prints a Markdown table.
// Usage: tools/nat-net node bench/paths.mjs SITE_DIR ROOT [--runs N]
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { startBrowser } from '../tools/browser/browser.mjs';
import { median } from '../tools/browser/median.mjs';
import { ADDRESSES, RELAY_PORT, invite, makeCertificate, routers, startPublic, startStatic } from '../tools/nat-net.mjs';
import { randomId } from '../tests/web/signalling.mjs';

const args = process.argv.slice(2);
const [site, root] = args;
const runsAt = args.indexOf('--runs');
const RUNS = runsAt < 0 ? 3 : Number(args[runsAt + 1]);
if (!root || !(RUNS > 0)) {
  console.error('usage: tools/nat-net node bench/paths.mjs SITE_DIR ROOT [--runs N]');
  process.exit(2);
}
const STEP_MS = 30000;     // the join page says connected or failed within this, or the try is "silent"
const SETTLE_MS = 3000;    // after the first path, the page looks again (every 2 s, guest.js's PATH_MS)
const SITE = `https://${ADDRESSES.srv1}/`;
const SIGNAL = [`${SITE}peerjs/`];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const ROUTERS = [
  { name: 'keeps one outside port per socket', a: 'keep', b: 'keep' },
  { name: 'a new outside port per destination', a: 'keep', b: 'fully-random' },
  { name: 'both routers a new port per destination', a: 'fully-random', b: 'fully-random' },
];
const ICE = [
  { name: 'no ICE servers', settings: { servers: SIGNAL, iceServers: [] } },
  { name: 'STUN only', settings: { servers: SIGNAL, iceServers: [{ urls: [`stun:${ADDRESSES.srv1}:${RELAY_PORT}`] }] } },
  { name: 'STUN + TURN', settings: { servers: SIGNAL, ice: `${SITE}ice`, iceServers: [] } },
];

// The join page: when (ms since its navigation) it first said a path or a failure.
function joinRecorder() {
  const r = window.rebondoPaths = {};
  new MutationObserver(() => {
    const d = document.body?.dataset;
    if (!d) return;
    if (d.peerPath && r.path === undefined) Object.assign(r, { path: d.peerPath, ms: performance.now() });
    if (d.peerFailure && r.failure === undefined) Object.assign(r, { failure: d.peerFailure, ms: performance.now() });
  }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-peer-path', 'data-peer-failure'] });
}

// One try: { path, first, ms, rtt } or { failure, ms }, or { failure: 'silent' }.
async function attempt(homeA, homeB, staticHost) {
  const host = await homeA.open({ url: staticHost.url });
  let guest = null;
  try {
    await host.waitForFunction(() => document.body.dataset.screen === 'menu', { timeout: STEP_MS });
    const link = await invite(host, STEP_MS);
    guest = await homeB.open({ url: link, setup: { fn: joinRecorder } });
    const said = await guest.waitForFunction(() => {
      const r = window.rebondoPaths;
      return (r.path || r.failure) && r;
    }, { timeout: STEP_MS }).then((h) => h.jsonValue(), () => ({ failure: 'silent' }));
    if (!said.path) return said;
    await sleep(SETTLE_MS);
    const [path, line] = await guest.evaluate(() => [document.body.dataset.peerPath,
                                                     document.getElementById('peer-status').textContent]);
    const rtt = /(\d+) ms there and back/.exec(line);
    return { path, first: said.path, ms: said.ms, rtt: rtt ? Number(rtt[1]) : null };
  } finally {
    await guest?.close();
    await host.close();
  }
}

// A cell: each outcome, how often, the median time (and the range) and
// round trip.
function cell(tries) {
  const outcomes = new Map();
  for (const t of tries) {
    const key = !t.path ? `**not connected: ${t.failure}**`
      : `connects, ${t.path}${t.first !== t.path ? ` (${t.first} first)` : ''}`;
    outcomes.set(key, [...(outcomes.get(key) || []), t]);
  }
  const s = (ms) => (ms / 1000).toFixed(2);
  return [...outcomes].map(([key, ts]) => {
    const times = ts.map((t) => t.ms).filter((ms) => ms !== undefined).sort((x, y) => x - y);
    const when = times.length ? `${s(median(times))} s${times.length > 1 ? ` (${s(times[0])}–${s(times.at(-1))})` : ''}` : '';
    const rtts = ts.map((t) => t.rtt).filter((r) => r !== null && r !== undefined);
    const rtt = rtts.length ? `, ${median(rtts)} ms there and back` : (ts[0].path ? ', no round trip shown' : '');
    return `${key} ${ts.length}/${tries.length}${when ? `, ${when}` : ''}${rtt}`;
  }).join('; ');
}

const work = mkdtempSync(join(tmpdir(), 'rebondo-bench-paths-'));
const tls = makeCertificate(work);
const secretFile = join(work, 'relay-secret');
writeFileSync(secretFile, `${randomId()}\n`, { mode: 0o600 });
let server = null, staticHost = null, homeA = null, homeB = null;
const rows = [];
try {
  server = await startPublic(site, 'srv1', ADDRESSES.srv1, tls, { secretFile, runDir: join(work, 'run') });
  staticHost = await startStatic(site, tls);
  homeA = await startBrowser(site, { base: staticHost.url, netns: 'homeA', args: tls.browserArgs });
  homeB = await startBrowser(site, { base: staticHost.url, netns: 'homeB', args: tls.browserArgs });
  for (const r of ROUTERS) {
    const cells = [];
    for (const ice of ICE) {
      staticHost.settings = ice.settings;
      const tries = [];
      for (let i = 0; i < RUNS; i++) {
        routers(r.a, r.b);
        tries.push(await attempt(homeA, homeB, staticHost));
      }
      cells.push(cell(tries));
    }
    rows.push(`| ${r.name} (${r.a} / ${r.b}) | ${cells.join(' | ')} |`);
  }
} finally {
  await homeA?.stop();
  await homeB?.stop();
  await server?.stop();
  staticHost?.stop();
  rmSync(work, { recursive: true, force: true });
}
console.log(`A friend in another home (tools/nat-net: two Chromium headless behind NAT routers, a static host's ` +
            `site with srv1's signalling and coturn), ${RUNS} tries each: the outcome, tries, the time from ` +
            `opening the join link to it (median, range) and the round trip the status line shows (median)`);
console.log();
console.log(`| the friend's router (host's / friend's) | ${ICE.map((i) => i.name).join(' | ')} |`);
console.log(`|---|${ICE.map(() => '---|').join('')}`);
for (const row of rows) console.log(row);
