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
import { execFile, spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';

import { startBrowser } from '../tools/browser/browser.mjs';
import { median } from '../tools/browser/median.mjs';

const [site, root, facts] = process.argv.slice(2);
if (!facts) {
  console.error('usage: node bench/peer.mjs SITE_DIR ROOT GAME_FACTS');
  process.exit(2);
}
const PRESSES = 40, PRESS_GAP_MS = 250;
const SPAN_S = 10, SETTLE_MS = 1000, PACE_SPANS = 3;
const SERVE_MS = 1000;  // a frame period this long held a serve pause; a press this late waited for one
const RECENT_FLIP_MS = 20;  // the host flipped this recently: the ball is in play
const RIGHT_PADDLE_X = JSON.parse(readFileSync(facts, 'utf8')).kRightPaddleX;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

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

const sent = (host) => host.evaluate(async () => {
  const stats = await window.rebondoPeer.connection().peerConnection.getStats();
  let bytes = 0;
  stats.forEach((s) => { if (s.type === 'data-channel') bytes += s.bytesSent; });
  return bytes;
});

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
  await host.click('#invite');
  await host.waitForFunction(() => /#join=/.test(document.getElementById('join-link').href), { timeout: 30000 });
  const link = await host.$eval('#join-link', (a) => a.href);
  const t0 = Date.now();
  const guest = await guestDevice.open({ url: link, setup: { fn: guestRecorder } });
  await host.waitForFunction(() => document.querySelector('[role=status]').textContent === 'Second player joined',
                             { timeout: 30000 });
  const joinMs = Date.now() - t0;
  await sleep(SETTLE_MS);
  const menuRate = await bytesPerSecond(host);

  await host.keyboard.press('KeyB');
  await sleep(SETTLE_MS);
  const matchRate = await bytesPerSecond(host);
  const withGuest = await pace(hostDevice, host);

  // The presses, each timed from its keydown on the second device, and
  // each while the ball is in play: one that a serve pause holds (the
  // host's own keys wait for it too) is left out.
  const firstTaken = await host.evaluate(() => window.rebondoBench.taken.length);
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
    const pressed = g.pressed[i], frame = h.flips.find((t) => t >= taken);
    if (pressed === undefined || frame === undefined) return;
    if (frame - pressed >= SERVE_MS) {
      waited++;
      return;
    }
    toHost.push(frame - pressed);
    const paint = g.painted.find(([t, x, w]) => t >= frame && x + w > RIGHT_PADDLE_X);
    if (paint) toGuest.push(paint[0] - pressed);
  });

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
