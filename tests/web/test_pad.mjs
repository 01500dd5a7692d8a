// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// Gamepads in the browser, in headless Chromium: pads handed to the page
// through navigator.getGamepads, set up before the page loads (the browser
// has no other way to present one here), with gamepadconnected and
// gamepaddisconnected events. Each run presses pads at given flips and is
// compared, pixel for pixel, with the native game after the same keys at
// the same flips (replay.mjs): a pad is read once per frame, before the
// game reads its input, so a pad pressed after flip N is the key pressed
// after flip N.
//   node test_pad.mjs SITE_DIR REPLAY ROOT
// SITE_DIR is the web site (packaging/make-web), REPLAY the native reference
// (native/replay.cpp), ROOT the source tree.
import assert from 'node:assert/strict';

import { test } from 'node:test';

import { sharedBrowser } from './fixture.mjs';
import { A, BACK, DOWN, LEFT_Y, RIGHT_Y, START, UP, X, padStub } from './pads.mjs';
import { TIMEOUT_MS, compare, pageScreen, replayScreen } from './replay.mjs';

const [siteDir, replay, root] = process.argv.slice(2);
if (!root) {
  console.error('usage: node test_pad.mjs SITE_DIR REPLAY ROOT');
  process.exit(2);
}

// Plans: { flip: [name, ...] }, merged flip by flip.
function plan(...parts) {
  const out = {};
  for (const part of parts) {
    for (const [flip, names] of Object.entries(part)) out[flip] = (out[flip] || []).concat(names);
  }
  return out;
}
const at = (flip, ...names) => ({ [flip]: names });
const connect = (pad, flip) => at(flip, `pad${pad}.connect`);
// A button pressed after `flip` and released after the next.
const press = (pad, button, flip) => plan(at(flip, `pad${pad}.b${button}=1`), at(flip + 1, `pad${pad}.b${button}=0`));
// An axis moved to each value in turn, one flip after another.
const tilt = (pad, axis, flip, ...values) =>
  plan(...values.map((v, i) => at(flip + i, `pad${pad}.a${axis}=${v}`)));

// name, the pads' plan, the native game's keys at the same flips, the last
// flip compared. Flip 1 is the menu's first, flip N + 1 play frame N.
const RUNS = [
  { name: 'menu: Start picks the match', pads: plan(connect(0, 1), press(0, START, 1)), keys: '1:b', stop: 30 },
  { name: 'menu: A picks the match', pads: plan(connect(0, 1), press(0, A, 1)), keys: '1:b', stop: 30 },
  { name: 'menu: X picks wall practice', pads: plan(connect(0, 1), press(0, X, 1)), keys: '1:q', stop: 30 },
  {
    name: 'match: pad 0 pressed first takes the left paddle, pad 1 the right',
    pads: plan(connect(0, 1), connect(1, 1), press(1, START, 1), press(0, DOWN, 5), press(1, DOWN, 7),
               tilt(0, LEFT_Y, 20, -1, 0), tilt(1, LEFT_Y, 22, -1, 0)),
    keys: '1:b 5:a 7:down 20:q 22:up', stop: 40,
  },
  {
    name: 'match: pad 1 pressed first takes the left paddle, pad 0 the right',
    pads: plan(connect(0, 1), connect(1, 1), press(0, START, 1), press(1, DOWN, 5), press(0, DOWN, 7),
               tilt(1, LEFT_Y, 20, -1, 0), tilt(0, LEFT_Y, 22, -1, 0)),
    keys: '1:b 5:a 7:down 20:q 22:up', stop: 40,
  },
  // Pressed at half-way, held down to a quarter, released below it.
  ...[1, -1].map((sign) => ({
    name: `match: the left stick ${sign > 0 ? 'down' : 'up'} presses at 0.5 and releases below 0.25`,
    pads: plan(connect(0, 1), press(0, START, 1),
               tilt(0, LEFT_Y, 5, ...[0.49, 0, 0.5, 0.25, 0.6, 0.24, 0.5, 0].map((v) => sign * v))),
    keys: sign > 0 ? '1:b 7:a 11:a' : '1:b 7:q 11:q', stop: 30,
  })),
  {
    name: 'match: the d-pad, held, presses once; thrown from up to down it presses both',
    pads: plan(connect(0, 1), press(0, START, 1), at(5, 'pad0.b12=1'), at(8, 'pad0.b12=0', 'pad0.b13=1'),
               at(9, 'pad0.b13=0')),
    keys: '1:b 5:q 8:a', stop: 30,
  },
  {
    // Its right stick first: that takes no seat, so the d-pad then takes the left.
    name: "match: a lone pad's right stick moves the right paddle",
    pads: plan(connect(0, 1), press(0, START, 1), tilt(0, RIGHT_Y, 5, 1, 0, -0.6, 0), press(0, DOWN, 10)),
    keys: '1:b 5:down 7:up 10:a', stop: 30,
  },
  {
    name: "match: with two pads the right stick does nothing",
    pads: plan(connect(0, 1), connect(1, 1), press(0, START, 1), tilt(0, RIGHT_Y, 5, 1, 0), press(1, UP, 8)),
    keys: '1:b 8:q', stop: 30,
  },
  {
    // Had the pad kept A down, the keyboard's A after it would be no press.
    name: 'match: a pad disconnected while held releases its key',
    pads: plan(connect(0, 1), press(0, START, 1), at(5, 'pad0.b13=1'), at(10, 'pad0.disconnect'), at(12, 'a')),
    keys: '1:b 5:a 12:a', stop: 30,
  },
  {
    name: 'match: a pad connected mid-game works at once',
    pads: plan(at(1, 'b'), connect(0, 50), press(0, DOWN, 50)),
    keys: '1:b 50:a', stop: 70,
  },
  {
    // A second pad pressing the key the first holds is a press of its own.
    name: 'practice: every pad moves the left paddle',
    pads: plan(connect(0, 1), press(0, X, 1), press(0, DOWN, 5), connect(1, 6), tilt(1, LEFT_Y, 6, -1, 0),
               at(8, 'pad0.b13=1'), tilt(1, LEFT_Y, 9, 1, 0), at(11, 'pad0.b13=0')),
    keys: '1:q 5:a 6:q 8:a 9:a', stop: 40,
  },
];

// Back ends the game where it stands: Y in the menu, Space in play.
const BACKS = [
  { name: 'menu', pads: plan(connect(0, 1), press(0, BACK, 1)), keys: '', stop: 1 },
  { name: 'match', pads: plan(connect(0, 1), press(0, START, 1), press(0, BACK, 20)), keys: '1:b', stop: 20 },
];

const browser = sharedBrowser(siteDir);

const withPads = { setup: { fn: padStub } };

async function sameScreen(run, then) {
  const expected = replayScreen(replay, root, run.keys, run.stop);
  const { rgb, page } = await pageScreen(browser, run.pads, run.stop, then, withPads);
  const { differing, first } = compare(expected, rgb);
  assert.equal(differing, 0, `${differing} pixels differ from the native game's after "${run.keys}", first ${first}`);
  return page;
}

for (const run of RUNS) {
  test(run.name, async () => {
    const page = await sameScreen(run, 'space');
    await page.close();
  });
}

// Lets the page's display run n frames.
const frames = (page, n) => page.evaluate((n) => new Promise((done) => {
  const step = () => (--n > 0 ? requestAnimationFrame(step) : done());
  requestAnimationFrame(step);
}), n);
const shown = (page) => page.evaluate(() => document.body.dataset.screen);

for (const run of BACKS) {
  test(`Back ends the game in the ${run.name}; a button pressed after the end starts it again`, async () => {
    const page = await sameScreen(run, null);
    try {
      await page.waitForFunction(() => document.body.dataset.screen === 'ended', { timeout: TIMEOUT_MS });
      const text = await page.$eval('#message', (m) => m.textContent);
      assert.match(text, /^The game has ended\./);
      // Back, still held from before the end, and its release start nothing.
      await frames(page, 3);
      assert.equal(await shown(page), 'ended');
      await page.evaluate(() => window.rebondoTestAct('pad0.b8=0'));
      await frames(page, 3);
      assert.equal(await shown(page), 'ended');
      const loaded = page.waitForNavigation({ timeout: TIMEOUT_MS });
      await page.evaluate(() => window.rebondoTestAct('pad0.b0=1'));
      await loaded;
    } finally {
      await page.close();
    }
  });
}

test('the page lists the pad: Start, A, X, Back, the d-pad and both sticks', async () => {
  const page = await browser.open({});
  try {
    const text = await page.$eval('#keys', (t) => t.innerText);
    for (const words of ['Start or A', 'X', 'Back', 'd-pad up / down or left stick up / down',
                         'right stick up / down']) {
      assert.ok(text.includes(words), `the key table lists "${words}"`);
    }
  } finally {
    await page.close();
  }
});
