// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The benchmark's rows for a site on the internet, in tools/nat-net's
// simulated internet (bench/run runs this inside it), with tools/host-public
// on srv1 (the site over HTTPS, signalling, the coturn relay):
// - how many hosts waiting with an open invitation one signalling server
//   holds: HOSTS_STEP more at a time up to HOSTS_MAX, PeerJS peers of the
//   driver's (tests/web/signalling.mjs) from inet, each beating as PeerJS's
//   client does; the server's resident memory at each step, its cores with
//   the most, and a join's time under that load: a new peer's offer to one
//   of the waiting hosts and the host's answer back, through the server
//   (JOINS of them, median), and two Chromium browsers in the two homes
//   joining through the site, from the join link's opening to the host's
//   page seating the second player (body.dataset.guest, BROWSER_JOINS,
//   median);
// - what one relayed game costs the relay (the second home's router giving
//   a new port per destination): the bytes per second through the server's
//   link and coturn's cores, in a match nobody steers, over SPAN_S, without
//   and with DELAY_MS each way and LOSS_PERCENT lost on each router.
// Prints Markdown.
// Usage: tools/nat-net node bench/internet.mjs SITE_DIR ROOT
import { readFileSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { startBrowser } from '../tools/browser/browser.mjs';
import { median } from '../tools/browser/median.mjs';
import { ADDRESSES, invite, makeCertificate, net, routers, startPublic } from '../tools/nat-net.mjs';
import { randomId, signallingPeer, signallingPeers } from '../tests/web/signalling.mjs';

const [site, root] = process.argv.slice(2);
if (!root) {
  console.error('usage: tools/nat-net node bench/internet.mjs SITE_DIR ROOT');
  process.exit(2);
}
const HOSTS_STEP = 1000, HOSTS_MAX = 4000;
const JOINS = 20, BROWSER_JOINS = 3;
const SPAN_S = 10, SETTLE_MS = 2000;
const DELAY_MS = 40, LOSS_PERCENT = 2;
const STEP_MS = 30000;
const SITE = `https://${ADDRESSES.srv1}/`;
const TICKS_PER_S = 100;               // /proc's clock ticks (USER_HZ)
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const work = mkdtempSync(join(tmpdir(), 'rebondo-bench-internet-'));
const tls = makeCertificate(work);
const ca = readFileSync(tls.cert);
const secretFile = join(work, 'relay-secret');
writeFileSync(secretFile, `${randomId()}\n`, { mode: 0o600 });

// The process listening on the site's port in srv1, and coturn's.
const sitePid = () => Number(/pid=(\d+)/.exec(net('exec', 'srv1', 'ss', '-Hltnp', 'sport = :443'))[1]);
const rssMiB = (pid) => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]) / 1024;
const cpuTicks = (pid) => {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return Number(fields[11]) + Number(fields[12]);   // utime + stime
};
const linkBytes = () => {
  const read = (what) => Number(net('exec', 'srv1', 'cat', `/sys/class/net/eth0/statistics/${what}`));
  return { rx: read('rx_bytes'), tx: read('tx_bytes') };
};
// The cores pid uses and the bytes through srv1's link over SPAN_S.
async function span(pid) {
  const t0 = cpuTicks(pid), b0 = linkBytes();
  await sleep(SPAN_S * 1000);
  const t1 = cpuTicks(pid), b1 = linkBytes();
  return { cores: (t1 - t0) / TICKS_PER_S / SPAN_S, rx: (b1.rx - b0.rx) / SPAN_S, tx: (b1.tx - b0.tx) / SPAN_S };
}

// A join through the signalling server alone: an offer to a waiting host,
// which answers it, timed at the guest.
async function signalJoin(hosts) {
  const host = hosts[Math.floor(Math.random() * hosts.length)];
  const guest = await signallingPeer(`${SITE}peerjs/`, randomId(), { ca });
  try {
    const t0 = performance.now();
    const offered = host.next((m) => m.type === 'OFFER' && m.src === guest.id);
    guest.send({ type: 'OFFER', dst: host.id, payload: { type: 'data', connectionId: 'dc_bench', sdp: {} } });
    await offered;
    const answered = guest.next((m) => m.type === 'ANSWER' && m.src === host.id);
    host.send({ type: 'ANSWER', dst: guest.id, payload: { type: 'data', connectionId: 'dc_bench', sdp: {} } });
    await answered;
    return performance.now() - t0;
  } finally {
    guest.close();
  }
}

function recordJoin() {
  window.rebondoTestHooks = {};
}
async function meet(homeA, homeB) {
  const host = await homeA.open({ url: SITE, setup: { fn: recordJoin } });
  await host.waitForFunction(() => document.body.dataset.screen === 'menu', { timeout: STEP_MS });
  const link = await invite(host, STEP_MS);
  const t0 = Date.now();
  const guest = await homeB.open({ url: link });
  await host.waitForFunction(() => document.body.dataset.guest === 'here', { timeout: STEP_MS });
  return { host, guest, ms: Date.now() - t0 };
}

let server, homeA, homeB;
const hosts = [];
try {
  server = await startPublic(site, 'srv1', ADDRESSES.srv1, tls, { secretFile, runDir: join(work, 'run') });
  const pid = sitePid();
  homeA = await startBrowser(site, { base: SITE, netns: 'homeA', args: tls.browserArgs });
  homeB = await startBrowser(site, { base: SITE, netns: 'homeB', args: tls.browserArgs });
  routers('keep', 'keep');

  // --- waiting hosts -------------------------------------------------------
  await sleep(SETTLE_MS);
  const rows = [{ hosts: 0, rss: rssMiB(pid), join: null }];
  for (const n of [1, ...Array.from({ length: HOSTS_MAX / HOSTS_STEP }, (_, i) => (i + 1) * HOSTS_STEP)]) {
    hosts.push(...await signallingPeers(`${SITE}peerjs/`, Array.from({ length: n - hosts.length }, randomId), { ca }));
    await sleep(SETTLE_MS);
    rows.push({ hosts: hosts.length, rss: rssMiB(pid), join: median(await sequence(JOINS, () => signalJoin(hosts))) });
  }
  const held = await span(pid);
  const browserJoins = [];
  for (let i = 0; i < BROWSER_JOINS; i++) {
    const { host, guest, ms } = await meet(homeA, homeB);
    browserJoins.push(ms);
    await guest.close();
    await host.close();
  }
  for (const h of hosts.splice(0)) h.close();

  // --- one relayed game ----------------------------------------------------
  const turnPid = Number(readFileSync(join(server.runDir, 'turnserver.pid'), 'utf8'));
  routers('keep', 'fully-random');
  const relayed = [];
  for (const [delay, loss] of [[0, 0], [DELAY_MS, LOSS_PERCENT]]) {
    const { host, guest } = await meet(homeA, homeB);
    net('impair', 'A', String(delay), String(loss));
    net('impair', 'B', String(delay), String(loss));
    await host.keyboard.press('b');
    await sleep(SETTLE_MS);
    relayed.push({ delay, loss, ...await span(turnPid) });
    net('impair', 'A', '0', '0');
    net('impair', 'B', '0', '0');
    await guest.close();
    await host.close();
  }

  const first = rows[0], last = rows[rows.length - 1];
  console.log(`Signalling server (PeerJS's, in serve.mjs, node ${process.version}) on srv1 of tools/nat-net's internet, ` +
              `over HTTPS; waiting hosts are PeerJS peers from inet, each beating every 5 s`);
  console.log();
  console.log('| waiting hosts | server RSS MiB | a join through the server, median ms |');
  console.log('|---|---|---|');
  for (const r of rows) console.log(`| ${r.hosts} | ${r.rss.toFixed(1)} | ${r.join === null ? '-' : r.join.toFixed(1)} |`);
  console.log();
  console.log(`Per 1,000 waiting hosts: ${((last.rss - first.rss) / (last.hosts / 1000)).toFixed(1)} MiB; ` +
              `the server's cores holding ${last.hosts}: ${held.cores.toFixed(3)}; ` +
              `two browsers joining through the site meanwhile (link opened to the second player seated), median of ` +
              `${BROWSER_JOINS}: ${median(browserJoins).toFixed(0)} ms (${browserJoins.join(', ')})`);
  console.log();
  console.log(`One relayed game (the second home's router: a new port per destination), a match nobody steers, over ${SPAN_S} s:`);
  console.log();
  console.log("| delay each way, loss on each router | into the relay's machine B/s | out of it B/s | coturn cores |");
  console.log('|---|---|---|---|');
  for (const r of relayed) {
    console.log(`| ${r.delay} ms, ${r.loss} % | ${r.rx.toFixed(0)} | ${r.tx.toFixed(0)} | ${r.cores.toFixed(3)} |`);
  }
} finally {
  for (const h of hosts) h.close();
  await homeA?.stop();
  await homeB?.stop();
  await server?.stop();
  rmSync(work, { recursive: true, force: true });
}

async function sequence(n, fn) {
  const out = [];
  for (let i = 0; i < n; i++) out.push(await fn());
  return out;
}
