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
// Prints one Markdown row, with the ratios against the desktop's floor given
// on the command line:
//   video | floor | match (ratio) | practice (ratio) | page to first menu flip | - | serves |
//   cores: menu, match; hidden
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

// Runs in the page before its scripts.
function recorder(key, code, frames, serveMs) {
  const press = (k, c) => {
    for (const type of ['keydown', 'keyup']) window.dispatchEvent(new KeyboardEvent(type, { key: k, code: c }));
  };
  const r = window.rebondoBench = { first: 0, periods: [], serves: 0, done: false, last: 0 };
  window.rebondoTestHooks = {
    onFlip(n) {
      const t = performance.now();
      if (n === 1) {
        r.first = t;  // since the page's navigation began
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

const browser = await startBrowser(site);
try {
  const results = { match: [], practice: [], first: [], serves: 0 };
  for (let i = 0; i < runs; i++) {
    for (const [mode, key, code] of [['match', 'b', 'KeyB'], ['practice', 'q', 'KeyQ']]) {
      const page = await browser.open({ setup: { fn: recorder, args: [key, code, frames, SERVE_MS] } });
      await page.waitForFunction(() => window.rebondoBench.done, { timeout: 0, polling: 500 });
      const r = await page.evaluate(() => window.rebondoBench);
      await page.close();
      results[mode].push(median(r.periods));
      results.first.push(r.first);
      results.serves += r.serves;
    }
  }
  const ma = median(results.match), pr = median(results.practice);
  const cpu = await cpuRun(browser);
  console.log(`| Chromium headless | ${floor.toFixed(3)} | ${ma.toFixed(3)} (${(ma / floor).toFixed(3)}) | ` +
              `${pr.toFixed(3)} (${(pr / floor).toFixed(3)}) | ${median(results.first).toFixed(1)} | - | ` +
              `${results.serves} | ${cpu} |`);
} finally {
  await browser.stop();
}
