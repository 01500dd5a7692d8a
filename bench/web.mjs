// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The benchmark's browser row: the web site in headless Chromium (the
// browser driver, tools/browser/browser.mjs, serves it and drives Chromium). Each run
// opens the page, picks the mode at the first flip, times FRAMES play frame
// periods through the page's frame hook and ends the game with Space. A
// period that holds a serve pause is not counted; the last column counts
// them (nothing steers the paddles here). Then one page is held in the menu,
// in a match and hidden behind another tab, and bench/cpu measures what
// Chromium's processes (the browser and all its children) use in each.
// Then, RUNS times in a browser of its own (a fresh profile), the first menu
// flip after the page's navigation began: on a first visit, and on repeat
// visits once the site is kept, its service worker stopped before each as
// after a while away: with the server answering at once, SLOW_MS late and
// never.
// Prints one Markdown row, with the ratios against the desktop's floor given
// on the command line:
//   video | floor | match (ratio) | practice (ratio) | page to first menu flip:
//   first visit; repeat visits, quick, slow, silent | - | serves |
//   cores: menu, match; hidden; the ms per pause spent waiting in
//   message-channel turns rather than asleep
// Usage: node bench/web.mjs SITE_DIR FLOOR_MS FRAMES RUNS
import { execFile } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { startBrowser } from '../tools/browser/browser.mjs';
import { median } from '../tools/browser/median.mjs';

const [site, floorArg, framesArg, runsArg] = process.argv.slice(2);
const floor = Number(floorArg), frames = Number(framesArg), runs = Number(runsArg);
if (!site || !(floor > 0) || !(frames >= 10) || !(runs >= 1)) {
  console.error('usage: node bench/web.mjs SITE_DIR FLOOR_MS FRAMES RUNS');
  process.exit(2);
}
const SERVE_MS = 1000;  // a period this long held a serve pause
const SLOW_MS = 2500;   // a slow server's answers

// Runs in the page before its scripts.
function recorder(key, code, frames, serveMs) {
  const press = (k, c) => {
    for (const type of ['keydown', 'keyup']) window.dispatchEvent(new KeyboardEvent(type, { key: k, code: c }));
  };
  const r = window.rebondoBench = { periods: [], serves: 0, done: false, last: 0 };
  window.rebondoTestHooks = {
    onFlip(n) {
      const t = performance.now();
      if (n === 1) {
        press(key, code);
      } else if (n > 3 && !r.done) {
        if (t - r.last >= serveMs) r.serves++;
        else r.periods.push(t - r.last);
        if (r.periods.length >= frames) {
          r.done = true;
          press(' ', 'Space');
        }
      }
      r.last = t;
    },
  };
}

const CPU = fileURLToPath(new URL('cpu', import.meta.url));
const CPU_SPAN_S = 10, CPU_SETTLE_MS = 1000;  // as bench.cpp's
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Cores that Chromium's processes use over CPU_SPAN_S.
async function cores(browser) {
  const { stdout } = await promisify(execFile)(CPU, [String(CPU_SPAN_S), String(browser.pid)]);
  return stdout.trim();
}

// The menu, a match nobody steers, then the match hidden behind another tab.
async function cpuRun(browser) {
  const page = await browser.open({ setup: { fn: () => {
    window.rebondoTestHooks = { onFlip(n) { window.rebondoFlips = n; } };
  } } });
  const figures = [];
  try {
    await page.waitForFunction(() => window.rebondoFlips >= 1, { timeout: 30000 });
    await sleep(CPU_SETTLE_MS);
    figures.push(await cores(browser));
    await page.keyboard.press('KeyB');
    await sleep(CPU_SETTLE_MS);
    figures.push(await cores(browser));
    const show = await browser.hide(page);
    await sleep(CPU_SETTLE_MS);
    figures.push(await cores(browser));
    await show();
  } finally {
    await page.close();
  }
  return `${figures[0]}, ${figures[1]}; hidden ${figures[2]}`;
}

// The page's time at its first flip, since its navigation began.
function firstFlip() {
  window.rebondoTestHooks = { onFlip(n) { if (n === 1) window.rebondoFirst = performance.now(); } };
}
const firstFlipOf = async (page) => {
  await page.waitForFunction(() => window.rebondoFirst, { timeout: 30000 });
  return page.evaluate(() => window.rebondoFirst);
};

// First visit, then repeat visits: [first, quick, slow, silent] in ms.
async function visits() {
  const browser = await startBrowser(site);
  try {
    const page = await browser.open({ worker: true, setup: { fn: firstFlip } });
    const times = [await firstFlipOf(page)];
    await page.waitForFunction(async () => navigator.serviceWorker.controller &&
                                             (await caches.keys()).length > 0, { timeout: 30000 });
    const cdp = await page.createCDPSession();
    await cdp.send('ServiceWorker.enable');
    for (const hold of [0, SLOW_MS, Infinity]) {
      await cdp.send('ServiceWorker.stopAllWorkers');
      browser.hold(hold);
      await page.reload({ waitUntil: 'domcontentloaded' });
      times.push(await firstFlipOf(page));
    }
    return times;
  } finally {
    await browser.stop();
  }
}

const browser = await startBrowser(site);
const results = { match: [], practice: [], serves: 0, spun: 0, pauses: 0 };
let cpu;
try {
  for (let i = 0; i < runs; i++) {
    for (const [mode, key, code] of [['match', 'b', 'KeyB'], ['practice', 'q', 'KeyQ']]) {
      const page = await browser.open({ setup: { fn: recorder, args: [key, code, frames, SERVE_MS] } });
      await page.waitForFunction(() => window.rebondoBench.done, { timeout: 0, polling: 500 });
      const r = await page.evaluate(() => window.rebondoBench);
      const pace = await page.evaluate(() => window.Module.pace());
      await page.close();
      results[mode].push(median(r.periods));
      results.serves += r.serves;
      results.spun += pace.spun;
      results.pauses += pace.pauses;
    }
  }
  cpu = await cpuRun(browser);
} finally {
  await browser.stop();
}
const first = [[], [], [], []];
for (let i = 0; i < runs; i++) (await visits()).forEach((ms, k) => first[k].push(ms));
const [visit, quick, slow, silent] = first.map((v) => median(v).toFixed(1));
const ma = median(results.match), pr = median(results.practice);
console.log(`| Chromium headless | ${floor.toFixed(3)} | ${ma.toFixed(3)} (${(ma / floor).toFixed(3)}) | ` +
            `${pr.toFixed(3)} (${(pr / floor).toFixed(3)}) | ${visit}; kept: ${quick}, slow ${slow}, silent ${silent} | - | ` +
            `${results.serves} | ${cpu}; turns ${(results.spun / results.pauses).toFixed(3)} ms a pause |`);
