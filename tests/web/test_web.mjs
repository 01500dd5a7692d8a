// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The browser version in headless Chromium, against the desktop build.
//   node test_web.mjs SITE_DIR REPLAY ROOT
// SITE_DIR is the web site (packaging/make-web), REPLAY the native reference
// (native/replay.cpp), ROOT the folder that holds data/.
//
// The page and the native game get the same keys at the same flip numbers
// (the scripted-keys text of replay.cpp, e.g. "1:b 40:a,a"): the page through
// its frame hook (window.rebondoTestHooks.onFlip, see web/index.html), which
// dispatches DOM key events as a player's keyboard would, the native game
// through SDL's queue. After the last flip both screens are read and must be
// equal pixel for pixel. Each row of a table of cases is a test of its own
// (node:test), so that one failing row does not hide the others.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { interquartileMean, median } from '../../tools/browser/median.mjs';
import { sharedBrowser } from './fixture.mjs';
import { H, TIMEOUT_MS, W, compare, pageScreen as pageScreenIn, readBmp, replayScreen, widenedByShifting } from './replay.mjs';

const [siteDir, replay, root] = process.argv.slice(2);
if (!root) {
  console.error('usage: node test_web.mjs SITE_DIR REPLAY ROOT');
  process.exit(2);
}
const FRAME_PAUSE_MS = 3;   // the pause of every play frame

// ---------------------------------------------------------------------------
// The two sides: the same keys at the same flips (replay.mjs)
// ---------------------------------------------------------------------------

const nativeScreen = (keys, stop) => replayScreen(replay, root, keys, stop);
const pageScreen = (keys, stop, then = 'space') => pageScreenIn(browser, keys, stop, then);

// The desktop's floor: periods of pause + flip, in ms.
function nativeFloor(frames) {
  const r = spawnSync(replay, ['--floor', String(frames)],
                      { cwd: root, env: { ...process.env, SDL_VIDEODRIVER: 'dummy' }, encoding: 'utf8' });
  assert.equal(r.status, 0, `web_replay --floor failed: ${r.stderr}`);
  const m = /median ([\d.]+) mean ([\d.]+) iqm ([\d.]+)/.exec(r.stdout);
  return { median: Number(m[1]), mean: Number(m[2]), iqm: Number(m[3]) };
}

// Median, mean, and the mean of the middle half: the page's clock ticks in
// 0.1 ms, which the median keeps and the middle half's mean smooths, while
// it leaves out the frames that another process on the machine stretched.
function stats(periods) {
  const mean = periods.reduce((a, b) => a + b) / periods.length;
  return { median: median(periods), mean, iqm: interquartileMean(periods) };
}

// ---------------------------------------------------------------------------
// Tests
// ---------------------------------------------------------------------------

// One Chromium and one server for all the tests.
const browser = sharedBrowser(siteDir);

test('the page: title, favicon, a whole-number scale with crisp pixels, keys, focus, the menu', async () => {
  const { rgb, page } = await pageScreen('', 3, null);
  try {
    const menu = readBmp(readFileSync(join(root, 'data/menu.bmp')));
    assert.equal(widenedByShifting(rgb), true, 'the canvas widens 5-6-5 by shifting');
    const { differing, first } = compare(menu.rgb, rgb);
    assert.equal(differing, 0, `the canvas is not data/menu.bmp: ${differing} pixels differ, first ${first}`);
    const look = await page.evaluate(async () => {
      const canvas = document.getElementById('screen');
      const icon = document.querySelector('link[rel=icon]');
      const png = new Uint8Array(await (await fetch(icon.href)).arrayBuffer());
      return {
        title: document.title, focused: document.activeElement === canvas,
        size: [canvas.width, canvas.height],
        shown: canvas.getBoundingClientRect().width * devicePixelRatio,
        rendering: getComputedStyle(canvas).imageRendering,
        icon: String.fromCharCode(...png.slice(1, 4)), text: document.body.innerText,
      };
    });
    assert.equal(look.title, 'Rebondo');
    assert.equal(look.icon, 'PNG');
    assert.ok(look.focused, 'the canvas has the focus');
    assert.deepEqual(look.size, [W, H]);
    assert.ok(look.shown >= W && look.shown % W === 0, `shown ${look.shown} device pixels wide`);
    assert.equal(look.rendering, 'pixelated');
    for (const words of ['two-paddle match', 'wall practice', 'left paddle up / down',
                         'right paddle up / down', 'Space']) {
      assert.ok(look.text.includes(words), `the page lists "${words}"`);
    }
    console.log(`  menu: canvas = data/menu.bmp, 0 of ${W * H} pixels differ; shown ${look.shown / W}x`);
  } finally {
    await page.close();
  }
});

// Frame-exact: the same keys at the same flips, the same screen. Flip 1 is
// the menu and flip N + 1 play frame N; in the match the ball passes the
// right paddle, and frame 306 (flip 307) holds the serve pause.
const SCREENS = [
  { name: 'match, first frames', keys: '1:b', stop: 40 },
  { name: 'match, paddles past their limits (-10 and 190), then back on them',
    keys: '1:b 10:q,q,q,q,down,down,down,down 30:down,q', stop: 31 },
  { name: 'match, left paddle at -20 clipped, right at 200',
    keys: '1:b 5:a,a,a,a,a,q,q,q,q,q,q,q,q 6:up,up,up,up,down,down,down,down,down,down,down,down', stop: 12 },
  { name: 'match, a miss and the serve', keys: '1:b 290:a 306:down', stop: 320 },
  { name: 'practice, first frames, Up and Down unseen', keys: '1:q 5:up,up,down 8:a,a', stop: 60 },
  { name: 'practice, the right wall and back', keys: '1:q 3:q,q,q', stop: 330 },
];
const BURST = { keys: '1:b 20:' + Array(60).fill('q').concat(Array(5).fill('a')).join(','),
                native: '1:b 20:q,q,q,q,q,a,a,a,a,a', stop: 25 };

test('pixels: the canvas equals the Linux build\'s screen, frame by frame', async (t) => {
  for (const c of SCREENS) {
    await t.test(c.name, async () => {
      const expected = nativeScreen(c.keys, c.stop);
      const { rgb, page } = await pageScreen(c.keys, c.stop);
      await page.close();
      assert.equal(widenedByShifting(rgb), true, 'the canvas widens 5-6-5 by shifting');
      const { differing, first } = compare(expected, rgb);
      console.log(`  ${c.name}: flip ${c.stop}, keys "${c.keys.length > 40 ? c.keys.slice(0, 40) + '...' : c.keys}": ${differing} pixels differ`);
      assert.equal(differing, 0, `${differing} pixels differ, first ${first}`);
    });
  }
});

test('keys: a burst of 65 presses in one frame, none lost', async () => {
  // 130 events: more than SDL's queue holds. The native game gets the 10
  // presses that matter (60 Q from 90 stop at 0; 5 A then give 125).
  const expected = nativeScreen(BURST.native, BURST.stop);
  const { rgb, page } = await pageScreen(BURST.keys, BURST.stop);
  await page.close();
  const { differing, first } = compare(expected, rgb);
  assert.equal(differing, 0, `${differing} pixels differ, first ${first}`);
  console.log(`  65 presses at flip 20: the left paddle at 125, as natively; 0 pixels differ`);
});

test('pace: play frames keep their pauses and the serve its 1.5 s, never less', async () => {
  // A match of its own, to its first serve (the keys of the pixels test's
  // miss). Flips 3 to 300: play frames with no serve pause between them.
  // The serve's own frame lasts its 1.5 s. The pauses are paced against the
  // time each should end, so together the play frames last at least their
  // 3 ms pauses, whatever the machine does; how close they come to the
  // desktop's floor is a figure of bench/run, printed here, not a pass mark.
  const { times: matchTimes, page } = await pageScreen('1:b 290:a 306:down', 307);
  await page.close();
  const periods = [];
  for (let n = 4; n <= 300; n++) periods.push(matchTimes[n - 1] - matchTimes[n - 2]);
  const serve = matchTimes[306] - matchTimes[305];
  const total = periods.reduce((a, b) => a + b);
  const web = stats(periods);
  const floor = nativeFloor(periods.length);
  const show = (x) => `${x.iqm.toFixed(3)} ms (median ${x.median.toFixed(3)}, mean ${x.mean.toFixed(3)})`;
  console.log(`  ${periods.length} frames: browser ${show(web)}, desktop floor ${show(floor)}: ratio ${(web.iqm / floor.iqm).toFixed(3)}`);
  assert.ok(serve >= 1500, `the serve's frame lasts ${serve} ms`);
  // The first of them may have ended late and given that back: one pause of slack.
  assert.ok(total >= (periods.length - 1) * FRAME_PAUSE_MS,
            `${periods.length} play frames last ${total.toFixed(1)} ms, less than their pauses`);
});

// Waits until the game has drawn its first frame, the menu: keys pressed
// before the game has started are not the game's.
async function menuShown(page) {
  await page.waitForFunction(() => {
    const canvas = document.getElementById('screen');
    return canvas.getContext('2d').getImageData(0, 0, 1, 1).data[3] === 255;
  }, { timeout: TIMEOUT_MS });
}

// Waits until the page says the game is over; returns what it says.
async function endedText(page) {
  await page.waitForFunction(() => /start again/.test(document.getElementById('message').textContent),
                             { timeout: TIMEOUT_MS });
  return page.evaluate(() => document.getElementById('message').textContent);
}

// Milliseconds the page takes to paint 5 times: it answers while the
// game's loops run, in the menu (no pause) and in play.
const answers = (page) => page.evaluate(() => new Promise((resolve) => {
  const t0 = performance.now();
  let painted = 0;
  const tick = () => (++painted === 5 ? resolve(performance.now() - t0) : requestAnimationFrame(tick));
  requestAnimationFrame(tick);
}));
const ANSWER_MS = 1000;

const ENDINGS = [
  { keys: ['KeyY'], how: 'Y in the menu', again: 'click' },
  { keys: ['KeyB', 'Space'], how: 'Space in play', again: 'key' },
];
test('ending: Y in the menu, Space in play; a key or a click starts again; the page answers all along', async (t) => {
  for (const { keys, how, again } of ENDINGS) await t.test(how, async () => {
    const page = await browser.open();
    try {
      // A player's keyboard, through Chromium's input. Play has begun once
      // the canvas has changed.
      await menuShown(page);
      const canvasSum = () => page.evaluate(() => {
        const c = document.getElementById('screen');
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let sum = 0;
        for (let i = 0; i < d.length; i += 4) sum = (sum * 31 + d[i] + d[i + 1] + d[i + 2]) >>> 0;
        return sum;
      });
      const menu = await canvasSum();
      const waits = [await answers(page)];
      for (const key of keys) {
        await page.keyboard.press(key);
        if (key === 'KeyB') {
          const deadline = Date.now() + TIMEOUT_MS;
          while ((await canvasSum()) === menu) assert.ok(Date.now() < deadline, 'B starts the match');
          waits.push(await answers(page));
        }
      }
      assert.ok(waits.every((ms) => ms < ANSWER_MS), `5 paints took ${waits.map(Math.round)} ms`);
      const text = await endedText(page);
      assert.match(text, /^The game has ended\. Press a key or click to start again\.$/, how);
      assert.deepEqual(page.console.filter((m) => m.type === 'error' || m.type === 'pageerror'), [],
                       `${how}: nothing in the console`);
      // A key or a click starts again: the page loads afresh and shows the menu.
      await Promise.all([page.waitForNavigation({ timeout: TIMEOUT_MS }),
                         again === 'key' ? page.keyboard.press('KeyX') : page.mouse.click(200, 150)]);
      await menuShown(page);
      console.log(`  ${how}: "${text}"; a ${again} loads the game again; 5 paints in ${waits.map(Math.round).join(' and ')} ms`);
    } finally {
      await page.close();
    }
  });
});

test('an image request the network drops is made again: the game starts', async () => {
  const page = await browser.open({ url: 'about:blank' });
  try {
    await page.setRequestInterception(true);
    const asked = [];
    page.on('request', (r) => {
      if (r.url().endsWith('/data/menu.bmp')) asked.push(r.resourceType());
      if (r.url().endsWith('/data/menu.bmp') && asked.length === 1) r.abort('internetdisconnected');
      else r.continue();
    });
    await page.goto(browser.base);
    await menuShown(page);
    assert.equal(asked.length, 2, `the image asked for once more after the network dropped it: ${asked}`);
  } finally {
    await page.close();
  }
});

const BROKEN = [
  { name: 'missing menu', file: 'data/menu.bmp', bytes: null, keys: [] },
  { name: 'broken ball', file: 'data/ball.bmp', bytes: Buffer.from('BM not an image'), keys: ['KeyB'] },
];
test('a missing or broken image: the game\'s one error line, on the page and in the console', async (t) => {
  for (const c of BROKEN) await t.test(c.name, async () => {
    // The line the desktop game prints for the same file.
    const dir = mkdtempSync(join(tmpdir(), 'rebondo-web-'));
    let line;
    try {
      cpSync(join(root, 'data'), join(dir, 'data'), { recursive: true });
      if (c.bytes === null) rmSync(join(dir, c.file));
      else writeFileSync(join(dir, c.file), c.bytes);
      const r = spawnSync(replay, [c.keys.length ? '1:b' : '', '50', join(dir, 'unused.bmp')],
                          { cwd: dir, env: { ...process.env, SDL_VIDEODRIVER: 'dummy' }, encoding: 'utf8' });
      assert.equal(r.status, 1, 'the desktop game exits with status 1');
      line = r.stderr.trim();
      assert.match(line, /^rebondo: data\/\w+\.bmp: .+$/);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
    const page = await browser.open({ replace: { [c.file]: c.bytes } });
    try {
      for (const key of c.keys) {
        await menuShown(page);
        await page.keyboard.press(key);
      }
      const text = await endedText(page);
      assert.equal(text, `${line}\nThe game has stopped. Press a key or click to start again.`);
      // Chromium adds a line of its own for a file that is not found.
      const errors = page.console.filter((m) => m.type === 'error' && !m.text.startsWith('Failed to load resource'));
      assert.deepEqual(errors.map((m) => m.text), [line]);
      assert.deepEqual(page.console.filter((m) => m.type === 'pageerror'), []);
      console.log(`  ${c.name}: "${line}"`);
    } finally {
      await page.close();
    }
  });
});

