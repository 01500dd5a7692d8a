// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// How the browser version spends its time: the menu redraws at the
// display's rate and still answers a key at its next turn, each play frame
// keeps its own pause and sleeps through it (the page is idle meanwhile,
// not spinning), and a hidden page stops the game's time until it shows
// again. Counted in flips, idle callbacks and pixels, never timed against
// the machine: what the game costs is bench/run's to measure.
//   node test_frugal.mjs SITE_DIR
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { sharedBrowser } from './fixture.mjs';

const siteDir = process.argv[2];
if (!siteDir) {
  console.error('usage: node test_frugal.mjs SITE_DIR');
  process.exit(2);
}
const TIMEOUT_MS = 30000;
const FRAME_MS = 3;      // a play frame's pause
const CARRY_MS = 1;      // at most this much of a pause's overrun is taken from the next
const SERVE_MS = 1500;   // the serve pause
const IDLE_EVERY = 10;   // play frames: the page is idle at least once in so many
const HIDDEN_MS = 2000;  // how long a page stays hidden
const AFTER = 6;         // flips compared after a hidden page shows again

const browser = sharedBrowser(siteDir);

// Runs in the page before its scripts. Keeps each flip's time and the idle
// callbacks run by then, counts the display frames from the first flip on, acts on `plan` (at flip N, or
// 'shown' when the page shows again: a list of [DOM event type, key, code])
// and copies the canvas at the flips in `snap`, at the first key a player
// presses and the flip after it, and as the page hides and `after` flips
// later.
function recorder(plan, snap, after) {
  const r = window.rebondoTest = { times: [], idle: [], idled: 0, frames: 0, pictures: {}, seen: [], keyFlip: 0 };
  const idle = () => { r.idled++; requestIdleCallback(idle); };
  const picture = () => {
    const canvas = document.getElementById('screen');
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let k = 0; k < rgba.length; k += 8192) text += String.fromCharCode.apply(null, rgba.subarray(k, k + 8192));
    return btoa(text);
  };
  const act = (steps) => (steps || []).forEach(([type, key, code]) =>
    window.dispatchEvent(new KeyboardEvent(type, { key, code })));
  const frame = () => { r.frames++; requestAnimationFrame(frame); };
  // Chromium takes the focus from a page as it hides it; other browsers need
  // not: with plan.noBlur the game sees no blur.
  if (plan.noBlur) window.addEventListener('blur', (e) => e.stopImmediatePropagation());
  // Registered before the game's own listeners, so they run first.
  window.addEventListener('keydown', (e) => {
    if (e.isTrusted && !r.keyFlip) {
      r.keyFlip = r.times.length;
      r.pictures.key = picture();
    }
  });
  // Each change of the page's visibility, timed as the game's own listener
  // (after this one) times it: as the browser made the event.
  document.addEventListener('visibilitychange', (e) => {
    if (document.hidden) {
      r.pictures.hidden = picture();
      snap.push(r.times.length + after);
    } else {
      act(plan.shown);
    }
    r.seen.push({ hidden: document.hidden, flips: r.times.length, at: e.timeStamp });
  });
  window.rebondoTestHooks = {
    onFlip(n) {
      r.times.push(performance.now());
      r.idle.push(r.idled);
      if (n === 1) {
        requestAnimationFrame(frame);
        requestIdleCallback(idle);
      }
      act(plan[n]);
      if (snap.includes(n) || (r.keyFlip && n === r.keyFlip + 1)) r.pictures[n] = picture();
    },
  };
}

const press = (key, code) => [['keydown', key, code], ['keyup', key, code]];
const B = press('b', 'KeyB');

// Opens the page with the recorder, runs fn(page) and closes the page.
async function withPage(plan, snap, fn) {
  const page = await browser.open({ setup: { fn: recorder, args: [plan, snap, AFTER] } });
  try {
    return await fn(page);
  } finally {
    await page.close();
  }
}

const state = (page) => page.evaluate(() => window.rebondoTest);
const flips = (page, n) => page.waitForFunction((n) => window.rebondoTest.times.length >= n,
                                                { timeout: TIMEOUT_MS, polling: 20 }, n);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// The canvas as the recorder copied it at flip n, once it has.
const copyAt = async (page, n) => {
  await page.waitForFunction((n) => window.rebondoTest.pictures[n], { timeout: TIMEOUT_MS, polling: 20 }, n);
  return (await state(page)).pictures[n];
};

// Hides the page behind another tab for `ms`, then brings it back.
async function hideFor(page, ms) {
  const show = await browser.hide(page);
  try {
    await sleep(ms);
  } finally {
    await show();
  }
}

test('menu: one flip per display frame, and a key answered at the next flip', () => withPage({}, [], async (page) => {
  await flips(page, 30);
  const { times, frames } = await state(page);
  // Both counts follow the display: the game's flips since the first and
  // the page's own display frames since then differ by the frames at either
  // end at most.
  const since = times.length - 1;
  assert.ok(Math.abs(frames - since) <= 2, `${since} menu flips in ${frames} display frames`);
  await page.keyboard.press('KeyB');
  await page.waitForFunction(() => window.rebondoTest.keyFlip, { timeout: TIMEOUT_MS, polling: 20 });
  const { keyFlip } = await state(page);
  const next = await copyAt(page, keyFlip + 1);
  assert.notEqual(next, (await state(page)).pictures.key,
                  `the flip after B (flip ${keyFlip + 1}) is the match, not the menu`);
  console.log(`  ${since} menu flips in ${frames} display frames; B after flip ${keyFlip}, the match at the next`);
}));

test('play: every frame keeps its own pause, asleep; the serve its 1.5 s', () => withPage({ 1: B }, [], async (page) => {
  await flips(page, 307);
  const { times, idle } = await state(page);
  // Flips 3 to 306 are play frames with no serve between them; the period
  // up to flip 307 holds the serve pause. A pause that overran its end is
  // taken back from the next one, up to CARRY_MS: each frame keeps at least
  // its pause less that, and all of them together their pauses less that
  // once. The page's clock ticks in 0.1 ms.
  const periods = [];
  for (let n = 3; n < 306; n++) periods.push(times[n] - times[n - 1]);
  const least = Math.min(...periods);
  assert.ok(least >= FRAME_MS - CARRY_MS, `a play frame lasted ${least.toFixed(2)} ms, with no pause of its own`);
  const played = times[305] - times[2];
  assert.ok(played >= periods.length * FRAME_MS - CARRY_MS - 0.2,
            `${periods.length} play frames lasted ${played.toFixed(1)} ms, less than their pauses`);
  // Asleep: the browser finds the page idle between frames; a pause that
  // spun through its time, in turns or in a loop, would leave it no idle time.
  const idled = idle[305] - idle[2];
  assert.ok(idled >= periods.length / IDLE_EVERY,
            `the page was idle ${idled} times in ${periods.length} play frames: the pauses do not sleep`);
  const serve = times[306] - times[305];
  assert.ok(serve >= SERVE_MS, `the serve's frame lasted ${serve.toFixed(1)} ms`);
  console.log(`  ${periods.length} play frames in ${played.toFixed(1)} ms, the shortest ${least.toFixed(2)} ms, ` +
              `the page idle ${idled} times; the serve's ${serve.toFixed(1)} ms`);
}));

// The page's first hiding and showing, as the recorder saw them.
function hidThenShowed(seen) {
  const [hidden, shown] = seen;
  assert.ok(hidden?.hidden && shown && !shown.hidden, 'the page was hidden, then shown');
  return [hidden, shown];
}

test('hidden in play: no frame while hidden, then the same frames as a page never hidden, held keys released', async () => {
  // Left paddle down, held (no key-up) from flip 50, and again as the page
  // shows: the game takes the second press only if hiding released the key,
  // the focus kept all along.
  const held = [['keydown', 'a', 'KeyA']];
  const { h, as, after } = await withPage({ 1: B, 50: held, shown: held, noBlur: true }, [], async (page) => {
    await flips(page, 100);
    await hideFor(page, HIDDEN_MS);
    const [hidden, shown] = hidThenShowed((await state(page)).seen);
    assert.equal(shown.flips, hidden.flips, `${shown.flips - hidden.flips} flips while the page was hidden`);
    const after = await copyAt(page, hidden.flips + AFTER);
    console.log(`  hidden after flip ${hidden.flips} for ${(shown.at - hidden.at).toFixed(0)} ms: 0 flips`);
    return { h: hidden.flips, as: (await state(page)).pictures.hidden, after };
  });
  // The same game, never hidden, with the second press at the flip after
  // the last one shown before hiding: the game had read that frame's keys.
  const later = h + AFTER;
  await withPage({ 1: B, 50: press('a', 'KeyA'), [h + 1]: press('a', 'KeyA') }, [h, later], async (page) => {
    assert.ok(as === await copyAt(page, h), `the screen as the page hid is not flip ${h}`);
    assert.ok(after === await copyAt(page, later),
              `flip ${later}, ${AFTER} after the page showed again, differs from a page never hidden`);
    console.log(`  flips ${h} and ${later} equal a page never hidden`);
  });
});

test('hidden in a serve pause: the rest of the pause comes after the page shows', () => withPage({ 1: B }, [], async (page) => {
  // Flip 306 comes just before the serve pause; hide halfway through it.
  await flips(page, 306);
  await sleep(SERVE_MS / 2);
  await hideFor(page, HIDDEN_MS);
  await flips(page, 307);
  const { times, seen } = await state(page);
  const [hidden, shown] = hidThenShowed(seen);
  assert.equal(hidden.flips, 306, 'the page hid within the serve pause');
  assert.equal(shown.flips, 306, 'no flip while the page was hidden');
  const before = hidden.at - times[305], rest = times[306] - shown.at;
  assert.ok(before < SERVE_MS, `the page hid ${before.toFixed(0)} ms into the pause`);
  // The game's time: the pause before hiding and its rest after showing,
  // three readings of a clock that ticks in 0.1 ms.
  const played = before + rest;
  assert.ok(played >= SERVE_MS - 0.5 && played < SERVE_MS + 100,
            `the serve pause lasted ${played.toFixed(1)} ms of the game's time (${before.toFixed(0)} + ${rest.toFixed(0)})`);
  console.log(`  serve pause: ${before.toFixed(0)} ms, hidden ${(shown.at - hidden.at).toFixed(0)} ms, ` +
              `then ${rest.toFixed(0)} ms: ${played.toFixed(1)} ms of the game's time`);
}));
