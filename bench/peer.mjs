// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The benchmark's second-player rows: two headless Chromium browsers, the
// host's and the second device's, through the site's own server
// (web/server/serve.mjs --lan), in a network of their own (bench/run runs
// this inside tools/in-netns). In a match nobody else steers, the second
// device presses Up and Down PRESSES times, PRESS_GAP_MS apart, and the
// pages note when each press left the second device (its keydown), when the
// host's game took it, the host's next frame (the one that shows the moved
// paddle) and the second device's first paint after that frame that reaches
// the right paddle's column. Clocks: each page's performance.timeOrigin +
// now(), one machine's. Then the bytes the data channel carried from the
// host (its own count, RTCDataChannel stats) over SPAN_S in the menu and in
// the match, and the host's frame period and cores (bench/cpu, the host's
// Chromium) in the match with the second player, and in the same match
// without one: a page of its own in the same browser, before any
// invitation (PeerJS not loaded), measured as far into its match.
// Prints Markdown rows.
// Usage: node bench/peer.mjs SITE_DIR ROOT GAME_FACTS
//   GAME_FACTS: a build's game_facts.json (cmake/game_facts.cpp)
//
// With --internet (bench/run runs it inside tools/nat-net): the host's
// Chromium in homeA, the second player's in homeB, behind their routers,
// the site of tools/host-public on srv1 (HTTPS, signalling, coturn), and
// the same presses, direct (both routers keep their ports) and through the
// relay (homeB's router a new port per destination), each without and with
// DELAY_MS each way and LOSS_PERCENT lost on each router: press to host
// frame and to the second screen (median and p95), the longest a change of
// the host's picture waited for the second screen's next paint, the time
// from the host's last frame (its game ended, its picture still) to the
// second screen's last paint, which must then equal it, and the bytes per
// second each way (the transport's, repairs and repeats included). Then the
// host's frame period and cores as above, with a second player through the
// relay and alone, PACE_RUNS runs (each run's and the medians; the two
// measured in turn, alone first in every other run, as the machine's other
// work drifts).
// Usage: tools/nat-net node bench/peer.mjs SITE_DIR ROOT GAME_FACTS --internet
import { execFile, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';

import { startBrowser } from '../tools/browser/browser.mjs';
import { median } from '../tools/browser/median.mjs';
import { ADDRESSES, invite, makeCertificate, net, routers, startPublic } from '../tools/nat-net.mjs';

const [site, root, facts, mode] = process.argv.slice(2);
if (!facts || (mode && mode !== '--internet')) {
  console.error('usage: node bench/peer.mjs SITE_DIR ROOT GAME_FACTS [--internet]');
  process.exit(2);
}
const PRESSES = 40, PRESS_GAP_MS = 250;
const SPAN_S = 10, SETTLE_MS = 1000, PACE_SPANS = 3, PACE_RUNS = 3;
const SERVE_MS = 1000;  // a frame period this long held a serve pause; a press this late waited for one
const RECENT_FLIP_MS = 20;  // the host flipped this recently: the ball is in play
const RIGHT_PADDLE_X = JSON.parse(readFileSync(facts, 'utf8')).kRightPaddleX;
const DELAY_MS = 40, LOSS_PERCENT = 2;
const PATH_WAIT_MS = 30000;
const STILL_MS = 2000;  // the host's picture held still this long: the second screen has had its time
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const p95 = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length * 0.95)];

async function startServer() {
  const server = spawn(process.execPath, [join(root, 'web/server/serve.mjs'), site, '--lan', '--port', '0'],
                       { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve) => {
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const m = /http:\/\/\S+\//.exec(out);
      if (m) resolve(m[0]);
    });
  });
  return { url, stop: () => server.kill() };
}

// The host: the time of each frame and of each key its game takes.
function hostRecorder() {
  const now = () => performance.timeOrigin + performance.now();
  const r = window.rebondoBench = { flips: [], taken: [] };
  window.rebondoTestHooks = {
    onFlip() { r.flips.push(now()); },
    onGameKey(sym, down) { if (down) r.taken.push(now()); },
  };
}

// The second device: the time of each press, and of each paint with its rectangle.
function guestRecorder() {
  const now = () => performance.timeOrigin + performance.now();
  const r = window.rebondoBench = { pressed: [], painted: [] };
  window.addEventListener('keydown', () => r.pressed.push(now()), true);
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, dx, dy, x, y, w, h) {
    r.painted.push([now(), x, w]);
    return put.apply(this, arguments);
  };
}

// The bytes a page's connection has sent: its data channels' (both), or
// with `wire` what its transport sent (DTLS's and SCTP's own included).
const sent = (page, wire = false) => page.evaluate(async (w) => {
  const stats = await window.rebondoPeer.connection().peerConnection.getStats();
  let bytes = 0;
  stats.forEach((s) => { if (s.type === (w ? 'transport' : 'data-channel')) bytes += s.bytesSent; });
  return bytes;
}, wire);

async function bytesPerSecond(host) {
  const before = await sent(host);
  await sleep(SPAN_S * 1000);
  return (await sent(host) - before) / SPAN_S;
}

// The host's median frame period (serve pauses left out) and mean cores
// over PACE_SPANS spans of SPAN_S in a row: a match's cost swings by a
// tenth from one span to the next, as its serves fall.
async function pace(hostDevice, host) {
  const from = await host.evaluate(() => window.rebondoBench.flips.length);
  let cores = 0;
  for (let i = 0; i < PACE_SPANS; i++) {
    const { stdout } = await promisify(execFile)(join(root, 'bench/cpu'), [String(SPAN_S), String(hostDevice.pid)]);
    cores += Number(stdout.trim()) / PACE_SPANS;
  }
  const flips = (await host.evaluate(() => window.rebondoBench.flips)).slice(from);
  const periods = flips.slice(1).map((t, i) => t - flips[i]).filter((p) => p < SERVE_MS);
  return { frame: median(periods), cores };
}


// The presses: PRESSES of them from the second device, PRESS_GAP_MS apart,
// each while the ball is in play (one that a serve pause holds, as the
// host's own keys would be, is left out): the ms from each press to the
// host's frame that shows it and to the second screen's first paint after
// that frame reaching the right paddle's column; and the longest a frame of
// the host's waited for the second screen's next paint meanwhile.
async function presses(host, guest) {
  const firstTaken = await host.evaluate(() => window.rebondoBench.taken.length);
  const firstPressed = await guest.evaluate(() => window.rebondoBench.pressed.length);
  const t0 = await host.evaluate(() => performance.timeOrigin + performance.now());
  for (let i = 0; i < PRESSES;) {
    const playing = await host.evaluate((ms) => {
      const f = window.rebondoBench.flips;
      return performance.timeOrigin + performance.now() - f[f.length - 1] < ms;
    }, RECENT_FLIP_MS);
    if (!playing) {
      await sleep(RECENT_FLIP_MS);
      continue;
    }
    await guest.keyboard.press(i++ % 2 ? 'ArrowDown' : 'ArrowUp');
    await sleep(PRESS_GAP_MS);
  }
  await sleep(2 * SERVE_MS);
  const h = await host.evaluate(() => window.rebondoBench);
  const g = await guest.evaluate(() => window.rebondoBench);
  const toHost = [], toGuest = [];
  let waited = 0;
  h.taken.slice(firstTaken).forEach((taken, i) => {
    const pressed = g.pressed[firstPressed + i], frame = h.flips.find((t) => t >= taken);
    if (pressed === undefined || frame === undefined) return;
    if (frame - pressed >= SERVE_MS) {
      waited++;
      return;
    }
    toHost.push(frame - pressed);
    const paint = g.painted.find(([t, x, w]) => t >= frame && x + w > RIGHT_PADDLE_X);
    if (paint) toGuest.push(paint[0] - pressed);
  });
  // Each host frame of the span (serve pauses hold no frame) and the second
  // screen's next paint.
  let longest = 0;
  const paints = g.painted.map(([t]) => t);
  for (const f of h.flips.filter((t) => t >= t0)) {
    const next = paints.find((t) => t >= f);
    if (next !== undefined) longest = Math.max(longest, next - f);
  }
  return { toHost, toGuest, waited, longest };
}

// The host's game ended (its picture still from then on): the ms from its
// last frame to the second screen's last paint, and whether the two then
// hold the same pixels.
async function still(host, guest) {
  await host.keyboard.press('Space');
  await host.waitForFunction(() => document.body.dataset.screen === 'ended', { timeout: 30000 });
  await sleep(STILL_MS);
  const hash = (page) => page.evaluate(async () => {
    const c = document.getElementById('screen');
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    return Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', data))).join(',');
  });
  const h = await host.evaluate(() => window.rebondoBench.flips.at(-1));
  const g = await guest.evaluate(() => window.rebondoBench.painted.at(-1)[0]);
  return { ms: Math.max(0, g - h), same: (await hash(host)) === (await hash(guest)) };
}

function latencyRow(name, r, rates) {
  const f = (v) => (v.length ? `${median(v).toFixed(1)} / ${p95(v).toFixed(1)}` : '-');
  return `| ${name} | ${f(r.toHost)} | ${f(r.toGuest)} (${r.toGuest.length}) | ${r.longest.toFixed(0)} | ` +
         `${r.still.ms.toFixed(0)}${r.still.same ? '' : ' (differs)'} | ${rates.down.toFixed(0)} / ${rates.up.toFixed(0)} |`;
}

// --- Two homes, across tools/nat-net's internet -----------------------------

// The second page says `path` (direct or relay) within PATH_WAIT_MS: a
// connection may start through the relay and move to a direct pair once
// that answers too (the page looks again every 2 s).
async function onPath(guest, path) {
  await guest.waitForFunction((want) => document.body.dataset.peerPath === want, { timeout: PATH_WAIT_MS }, path)
    .catch(async () => {
      throw new Error(`connected ${await guest.evaluate(() => document.body.dataset.peerPath ?? 'not')}, not ${path}`);
    });
}
async function internet() {
  const work = mkdtempSync(join(tmpdir(), 'rebondo-bench-peer-'));
  const tls = makeCertificate(work);
  const secretFile = join(work, 'relay-secret');
  writeFileSync(secretFile, `${Math.random().toString(16).slice(2)}${Date.now()}\n`, { mode: 0o600 });
  const SITE = `https://${ADDRESSES.srv1}/`;
  let server = null, homeA = null, homeB = null;
  const impair = (delay, loss) => {
    net('impair', 'A', String(delay), String(loss));
    net('impair', 'B', String(delay), String(loss));
  };
  const rows = [], paces = [];
  try {
    server = await startPublic(site, 'srv1', ADDRESSES.srv1, tls, { secretFile, runDir: join(work, 'run') });
    homeA = await startBrowser(site, { base: SITE, netns: 'homeA', args: tls.browserArgs });
    homeB = await startBrowser(site, { base: SITE, netns: 'homeB', args: tls.browserArgs });
    for (const [path, b] of [['direct', 'keep'], ['relay', 'fully-random']]) {
      routers('keep', b);
      for (const [delay, loss] of [[0, 0], [DELAY_MS, LOSS_PERCENT]]) {
        const host = await homeA.open({ url: SITE, setup: { fn: hostRecorder } });
        await host.waitForFunction(() => document.body.dataset.screen === 'menu', { timeout: 30000 });
        const link = await invite(host);
        const guest = await homeB.open({ url: link, setup: { fn: guestRecorder } });
        await onPath(guest, path);
        impair(delay, loss);
        try {
          await host.keyboard.press('KeyB');
          await sleep(SETTLE_MS);
          const [down0, up0, t0] = [await sent(host, true), await sent(guest, true), Date.now()];
          const r = await presses(host, guest);
          const s = (Date.now() - t0) / 1000;
          const rates = { down: (await sent(host, true) - down0) / s, up: (await sent(guest, true) - up0) / s };
          r.still = await still(host, guest);
          rows.push(latencyRow(`${path}, ${delay ? `${delay} ms each way, ${loss} % lost on each router` : 'no delay or loss'}`,
                               r, rates));
        } finally {
          impair(0, 0);
          await guest.close();
          await host.close();
        }
      }
    }
    // The host's pace: a match alone, and one with a second player through
    // the relay, each timed as far into its match.
    routers('keep', 'fully-random');
    const match = async (withGuest) => {
      const host = await homeA.open({ url: SITE, setup: { fn: hostRecorder } });
      let guest = null;
      try {
        await host.waitForFunction(() => document.body.dataset.screen === 'menu', { timeout: 30000 });
        if (withGuest) {
          guest = await homeB.open({ url: await invite(host), setup: { fn: guestRecorder } });
          await onPath(guest, 'relay');
        }
        await host.keyboard.press('KeyB');
        await sleep(SETTLE_MS + SPAN_S * 1000);
        return await pace(homeA, host);
      } finally {
        await guest?.close();
        await host.close();
      }
    };
    for (let i = 0; i < PACE_RUNS; i++) {
      const run = {};
      for (const withGuest of i % 2 ? [true, false] : [false, true]) run[withGuest ? 'relayed' : 'alone'] = await match(withGuest);
      paces.push(run);
    }
  } finally {
    await homeA?.stop();
    await homeB?.stop();
    await server?.stop();
    rmSync(work, { recursive: true, force: true });
  }
  console.log(`Second player in another home (tools/nat-net: two Chromium headless behind NAT routers, ` +
              `tools/host-public on srv1), ${PRESSES} presses each`);
  console.log();
  console.log('| path, network | press to host frame, median / p95 ms | press to second screen, median / p95 ms (paints) | ' +
              'longest a host frame waited for a second-screen paint, ms | host\'s last frame to the second screen\'s last, ms | ' +
              'B/s host to second / back (wire) |');
  console.log('|---|---|---|---|---|---|');
  for (const row of rows) console.log(row);
  console.log();
  console.log(`The host in a match, with a second player through the relay and alone: ${PACE_RUNS} runs, ` +
              `each over ${PACE_SPANS} spans of ${SPAN_S} s`);
  console.log();
  console.log('| run | frame, median ms: relayed / alone (ratio) | cores (host\'s Chromium): relayed / alone (ratio) |');
  console.log('|---|---|---|');
  const ratio = (run, k) => run.relayed[k] / run.alone[k];
  const f = (relayed, alone, r, digits) => `${relayed.toFixed(digits)} / ${alone.toFixed(digits)} (${r.toFixed(3)})`;
  paces.forEach((run, i) => console.log(`| ${i + 1} | ${f(run.relayed.frame, run.alone.frame, ratio(run, 'frame'), 3)} | ` +
                                        `${f(run.relayed.cores, run.alone.cores, ratio(run, 'cores'), 3)} |`));
  const m = (get) => median(paces.map(get));
  console.log(`| median | ${f(m((r) => r.relayed.frame), m((r) => r.alone.frame), m((r) => ratio(r, 'frame')), 3)} | ` +
              `${f(m((r) => r.relayed.cores), m((r) => r.alone.cores), m((r) => ratio(r, 'cores')), 3)} |`);
}

if (mode === '--internet') {
  await internet();
  process.exit(0);
}

const server = await startServer();
const hostDevice = await startBrowser(site, { base: server.url });
const guestDevice = await startBrowser(site, { base: server.url });
try {
  // The match alone first, timed at the point of the match where the one
  // with a second player is timed below (a match's cost drifts as it goes on).
  const single = await hostDevice.open({ setup: { fn: hostRecorder } });
  await single.waitForFunction(() => document.body.dataset.screen === 'menu', { timeout: 30000 });
  await single.keyboard.press('KeyB');
  await sleep(SETTLE_MS + SPAN_S * 1000);
  const alone = await pace(hostDevice, single);
  await single.close();

  const host = await hostDevice.open({ setup: { fn: hostRecorder } });
  await host.waitForFunction(() => document.body.dataset.screen === 'menu', { timeout: 30000 });
  const link = await invite(host);
  const t0 = Date.now();
  const guest = await guestDevice.open({ url: link, setup: { fn: guestRecorder } });
  await host.waitForFunction(() => /^Second player joined/.test(document.querySelector('[role=status]').textContent),
                             { timeout: 30000 });
  const joinMs = Date.now() - t0;
  await sleep(SETTLE_MS);
  const menuRate = await bytesPerSecond(host);

  await host.keyboard.press('KeyB');
  await sleep(SETTLE_MS);
  const matchRate = await bytesPerSecond(host);
  const withGuest = await pace(hostDevice, host);

  const { toHost, toGuest, waited } = await presses(host, guest);

  await guest.close();
  await host.waitForFunction(() => document.querySelector('[role=status]').textContent === 'Second player left',
                             { timeout: 30000 });

  console.log(`Second player (two Chromium headless on one machine, WebRTC over a veth pair): joined in ${joinMs} ms; ` +
              `${toHost.length} presses timed of ${PRESSES}${waited ? `, ${waited} held by a serve pause` : ''}`);
  console.log();
  console.log('| press to host frame, median ms | press to second screen, median ms | host to second device, menu B/s | match B/s |');
  console.log('|---|---|---|---|');
  console.log(`| ${median(toHost).toFixed(1)} | ${median(toGuest).toFixed(1)} (${toGuest.length} paints) | ` +
              `${menuRate.toFixed(0)} | ${matchRate.toFixed(0)} |`);
  console.log();
  console.log('| host in a match | frame, median ms | cores (host\'s Chromium) |');
  console.log('|---|---|---|');
  console.log(`| with a second player | ${withGuest.frame.toFixed(3)} | ${withGuest.cores.toFixed(3)} |`);
  console.log(`| alone | ${alone.frame.toFixed(3)} | ${alone.cores.toFixed(3)} |`);
  console.log(`| ratio | ${(withGuest.frame / alone.frame).toFixed(3)} | ${(withGuest.cores / alone.cores).toFixed(3)} |`);
} finally {
  await hostDevice.stop();
  await guestDevice.stop();
  server.stop();
}
