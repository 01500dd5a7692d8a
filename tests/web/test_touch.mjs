// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The browser version on phones and tablets, in headless Chromium with touch
// emulation: the on-screen controls and the layouts, taps and fingers, full
// screen, installing, offline play and the update to a newer build.
//   node test_touch.mjs SITE_DIR REPLAY ROOT GAME CMAKE
// SITE_DIR is the web site (packaging/make-web), REPLAY the native reference
// (native/replay.cpp), ROOT the source tree, GAME the built game without its
// .js and .wasm endings and CMAKE cmake, with which the test writes a newer
// build of the site as the build does (web/site.cmake).
// REBONDO_PICTURES=DIR also writes the phone's layouts, in play, as
// DIR/phone-landscape.png and DIR/phone-portrait.png.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { appendFileSync, copyFileSync, cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { test } from 'node:test';

import { startBrowser } from '../../tools/browser/browser.mjs';
import { controls, tap } from './controls.mjs';
import { sharedBrowser } from './fixture.mjs';
import { TIMEOUT_MS, W, compare, pageScreen, replayScreen } from './replay.mjs';

const [siteDir, replay, root, game, cmake, facts] = process.argv.slice(2);
if (!facts) {
  console.error('usage: node test_touch.mjs SITE_DIR REPLAY ROOT GAME CMAKE GAME_FACTS');
  process.exit(2);
}
// The game's key symbols by the names the page's controls use, from the
// game's header through the native reference.
const KEY = JSON.parse(spawnSync(replay, ['--keys'], { encoding: 'utf8' }).stdout);
const MIN_CONTROL = 44;    // CSS pixels, a fingertip
const MIN_FILL = 0.75;     // of the screen's side the field meets first
const QUIT_APART = 44;     // CSS pixels between Quit and any paddle's control
const FIELD_APART = 8;     // CSS pixels between the field and any control
const LABEL_LINES = 2;     // a control's label wraps onto this many lines at most

const INVITE = 'Invite a second player';
const MENU = ['Full screen', 'Quit', INVITE, 'Two players', 'Wall practice'];
const PLAY = ['Full screen', 'Quit', INVITE, 'Left paddle up', 'Left paddle down', 'Right paddle up', 'Right paddle down'];
const LEFT = ['Left paddle up', 'Left paddle down'], RIGHT = ['Right paddle up', 'Right paddle down'];

const touchScreen = (width, height, deviceScaleFactor) =>
  ({ width, height, deviceScaleFactor, isMobile: true, hasTouch: true });
const PHONE = touchScreen(844, 390, 3);
const SCREENS = [
  { name: 'phone, landscape', viewport: PHONE, picture: 'phone-landscape.png', turned: touchScreen(390, 844, 3) },
  { name: 'phone, portrait', viewport: touchScreen(390, 844, 3), picture: 'phone-portrait.png' },
  { name: 'tablet, landscape', viewport: touchScreen(1180, 820, 2), turned: touchScreen(820, 1180, 2) },
  { name: 'tablet 1024 x 768, landscape', viewport: touchScreen(1024, 768, 1), turned: touchScreen(768, 1024, 1) },
];

// ---------------------------------------------------------------------------
// The page
// ---------------------------------------------------------------------------

// Records each key the game takes (the page's Module.onGameKey, web/page/game.js).
function recordKeys() {
  window.rebondoTest = { keys: [] };
  window.rebondoTestHooks = { onGameKey: (sym, down) => window.rebondoTest.keys.push([sym, down]) };
}

async function openTouch(s, viewport, open = {}) {
  const page = await s.open({ viewport, setup: { fn: recordKeys }, ...open });
  await screenIs(page, 'menu');
  return page;
}

const screenIs = (page, screen) =>
  page.waitForFunction((want) => document.body.dataset.screen === want, { timeout: TIMEOUT_MS }, screen);

const centre = (box) => ({ x: box.x + box.width / 2, y: box.y + box.height / 2 });
// Distance between two boxes, 0 when they touch or overlap.
const apart = (a, b) => Math.hypot(Math.max(0, a.x - (b.x + b.width), b.x - (a.x + a.width)),
                                   Math.max(0, a.y - (b.y + b.height), b.y - (a.y + a.height)));

// The keys the game has taken since `from`, once `count` of them are there.
async function keysTaken(page, from, count) {
  await page.waitForFunction((n) => window.rebondoTest.keys.length >= n, { timeout: TIMEOUT_MS }, from + count);
  await new Promise((r) => setTimeout(r, 200));  // and nothing more after a while
  return (await page.evaluate(() => window.rebondoTest.keys)).slice(from);
}
const keyCount = (page) => page.evaluate(() => window.rebondoTest.keys.length);

// The page's layout: the canvas, whether anything scrolls, the keys table.
const layout = (page) => page.evaluate(() => {
  const c = document.getElementById('screen').getBoundingClientRect();
  const scroller = document.scrollingElement;
  return {
    canvas: { x: c.x, y: c.y, width: c.width, height: c.height },
    ratio: devicePixelRatio, rendering: getComputedStyle(document.getElementById('screen')).imageRendering,
    scrolls: scroller.scrollWidth > innerWidth || scroller.scrollHeight > innerHeight,
    keysShown: document.getElementById('keys').getClientRects().length > 0,
  };
});

// How a control's label sits in it: its lines, and whether it keeps inside
// the button's border.
async function label(page, name) {
  const handle = await page.$(`aria/${name}[role="button"]`);
  try {
    return await handle.evaluate((button) => {
      const text = document.createRange();
      text.selectNodeContents(button);
      const t = text.getBoundingClientRect(), b = button.getBoundingClientRect(), style = getComputedStyle(button);
      const [top, right, bottom, left] = ['Top', 'Right', 'Bottom', 'Left'].map((side) => parseFloat(style[`border${side}Width`]));
      const inside = t.left >= b.left + left - 0.5 && t.right <= b.right - right + 0.5 &&
                     t.top >= b.top + top - 0.5 && t.bottom <= b.bottom - bottom + 0.5;
      return { lines: text.getClientRects().length, inside, size: `${t.width.toFixed(0)} x ${t.height.toFixed(0)}` };
    });
  } finally {
    await handle.dispose();
  }
}

async function checkLabel(page, name, box, what) {
  const { lines, inside, size } = await label(page, name);
  assert.ok(inside && lines <= LABEL_LINES,
            `${what}: "${name}"'s label, ${size} on ${lines} lines, in its ${box.width.toFixed(0)} x ${box.height.toFixed(0)} button`);
}

// Checks the controls in view against `names` and the rules of the layout.
async function checkLayout(page, viewport, names, what) {
  const { width: screenW, height: screenH } = viewport;
  const found = await controls(page);
  const look = await layout(page);
  const c = look.canvas;
  assert.deepEqual(Object.keys(found).sort(), [...names].sort(), `${what}: the controls in view`);
  assert.equal(look.scrolls, false, `${what}: nothing scrolls`);
  assert.equal(look.keysShown, false, `${what}: the keys table gives way`);
  const landscape = screenW >= screenH;
  const fill = landscape ? c.height / screenH : c.width / screenW;
  assert.ok(fill >= MIN_FILL, `${what}: the field spans ${(100 * fill).toFixed(1)} % of the screen's ${landscape ? 'height' : 'width'}`);
  assert.ok(c.x >= 0 && c.y >= 0 && c.x + c.width <= screenW && c.y + c.height <= screenH, `${what}: the field is in view`);
  // Whole device pixels per game pixel, unless the largest whole number of
  // them leaves the field under its share of the screen.
  const scale = c.width * look.ratio / W;
  assert.ok(Math.round(c.width * look.ratio) % W === 0 || fill * Math.floor(scale) / scale < MIN_FILL,
            `${what}: ${scale.toFixed(2)} device pixels per game pixel`);
  assert.equal(look.rendering, 'pixelated');
  for (const [name, box] of Object.entries(found)) {
    assert.ok(box.width >= MIN_CONTROL && box.height >= MIN_CONTROL, `${what}: "${name}" is ${box.width} x ${box.height}`);
    assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= screenW && box.y + box.height <= screenH,
              `${what}: "${name}" in view`);
    assert.ok(apart(box, c) >= FIELD_APART, `${what}: "${name}" is ${apart(box, c).toFixed(0)} px from the field`);
    await checkLabel(page, name, box, what);
    if (LEFT.concat(RIGHT).includes(name)) {
      assert.ok(apart(box, found.Quit) >= QUIT_APART, `${what}: "${name}" is ${apart(box, found.Quit).toFixed(0)} px from Quit`);
    }
  }
  if (names === PLAY) {
    for (const name of LEFT) {
      for (const other of RIGHT) assert.ok(centre(found[name]).x < centre(found[other]).x, `${what}: ${name} left of ${other}`);
      if (landscape) {
        assert.ok(found[name].x + found[name].width <= c.x, `${what}: ${name} left of the field`);
      } else {
        assert.ok(found[name].y >= c.y + c.height, `${what}: ${name} below the field`);
      }
    }
    for (const name of RIGHT) {
      if (landscape) assert.ok(found[name].x >= c.x + c.width, `${what}: ${name} right of the field`);
      else assert.ok(found[name].y >= c.y + c.height, `${what}: ${name} below the field`);
    }
  }
  return `${what}: field ${c.width.toFixed(0)} x ${c.height.toFixed(0)} (${(100 * fill).toFixed(0)} %, ` +
         `${Math.round(c.width * look.ratio) / W}x), controls ${Object.values(found).map((b) => `${b.width.toFixed(0)}x${b.height.toFixed(0)}`).join(' ')}`;
}

// ---------------------------------------------------------------------------
// Tests
// ---------------------------------------------------------------------------

// One Chromium and one server for the tests, but the one that installs
// the site, which has a server of its own. Each row of a table is a test of
// its own, so that one failing row does not hide the others.
const s = sharedBrowser(siteDir);

test('layouts: the menu\'s and play\'s controls; turning re-lays out', async (t) => {
  for (const screen of SCREENS) await t.test(screen.name, async () => {
    const page = await openTouch(s, screen.viewport);
    try {
      console.log('  ' + await checkLayout(page, screen.viewport, MENU, `${screen.name}, menu`));
      await tap(page, 'Two players');
      await screenIs(page, 'play');
      console.log('  ' + await checkLayout(page, screen.viewport, PLAY, `${screen.name}, play`));
      if (process.env.REBONDO_PICTURES && screen.picture) {
        await page.screenshot({ path: join(process.env.REBONDO_PICTURES, screen.picture) });
      }
      if (screen.turned) {
        await page.setViewport(screen.turned);
        await page.waitForFunction((w) => innerWidth === w, { timeout: TIMEOUT_MS }, screen.turned.width);
        console.log('  ' + await checkLayout(page, screen.turned, PLAY, `${screen.name}, turned`));
      }
    } finally {
      await page.close();
    }
  });
});

test('layouts: a desktop browser keeps its page, the keys table and no controls but the invitation and Full screen', async () => {
  const page = await s.open();
  try {
    await screenIs(page, 'menu');
    const found = await controls(page);
    assert.deepEqual(Object.keys(found), [INVITE, 'Full screen'],
                     'desktop: no controls but the invitation and Full screen (beside the keys)');
    for (const [name, box] of Object.entries(found)) await checkLabel(page, name, box, 'desktop');
    assert.equal((await layout(page)).keysShown, true, 'desktop: the keys table');
  } finally {
    await page.close();
  }
});

// A tap on the field of a finished game loads it again.
async function restartTap(page) {
  const { canvas } = await layout(page);
  await Promise.all([page.waitForNavigation({ timeout: TIMEOUT_MS }),
                     page.touchscreen.tap(canvas.x + canvas.width / 2, canvas.y + canvas.height / 2)]);
}

test('taps: one press and one release a touch, held or not; two fingers; Quit in play and in the menu; a tap starts again', async () => {
  const page = await openTouch(s, PHONE);
  const cdp = await page.createCDPSession();
  try {
    // Each step: what the fingers do, then the keys the game must take.
    const finger = async (names, hold) => {
      const all = await controls(page);
      const points = names.map((name, id) => ({ ...centre(all[name]), id }));
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: points });
      await new Promise((r) => setTimeout(r, hold));
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    };
    const steps = [
      { what: 'Two players', act: () => tap(page, 'Two players'), keys: [['match', true], ['match', false]], screen: 'play' },
      { what: 'Left paddle up held 600 ms', act: () => finger(['Left paddle up'], 600),
        keys: [['leftUp', true], ['leftUp', false]] },
      { what: 'two fingers: Left paddle down and Right paddle up',
        act: () => finger(['Left paddle down', 'Right paddle up'], 100),
        keys: [['leftDown', true], ['rightUp', true], ['leftDown', false], ['rightUp', false]] },
      { what: 'Quit in play', act: () => tap(page, 'Quit'), keys: [['endGame', true]], screen: 'ended' },
      { what: 'a tap on the field starts again', act: () => restartTap(page), keys: [], screen: 'menu' },
      { what: 'Wall practice', act: () => tap(page, 'Wall practice'), keys: [['practice', true], ['practice', false]],
        screen: 'play' },
      { what: 'Quit in practice', act: () => tap(page, 'Quit'), keys: [['endGame', true]], screen: 'ended' },
      { what: 'a tap starts again', act: () => restartTap(page), keys: [], screen: 'menu' },
      { what: 'Quit in the menu', act: () => tap(page, 'Quit'), keys: [['quit', true]], screen: 'ended' },
    ];
    for (const step of steps) {
      const from = step.screen === 'menu' ? 0 : await keyCount(page);
      await step.act();
      if (step.screen) await screenIs(page, step.screen);
      const taken = await keysTaken(page, from, step.keys.length);
      // Two fingers that land at once reach the game in either order.
      const sorted = (keys) => [...keys].sort((a, b) => (a[1] === b[1] ? a[0] - b[0] : a[1] ? -1 : 1));
      const want = step.keys.map(([name, down]) => [KEY[name], down]);
      assert.deepEqual(sorted(taken), sorted(want), `${step.what}: the keys the game took`);
      console.log(`  ${step.what}: ${JSON.stringify(taken)}${step.screen ? `, then ${step.screen}` : ''}`);
    }
    const text = await page.evaluate(() => document.getElementById('message').textContent);
    assert.equal(text, 'The game has ended. Tap to start again.');
  } finally {
    await page.close();
  }
});

test('a mouse on a touch screen: Quit ends the game, its release does not start it again; a click does', async () => {
  const page = await openTouch(s, PHONE);
  try {
    let loads = 0;
    page.on('framenavigated', (frame) => { if (frame === page.mainFrame()) loads++; });
    const quit = centre((await controls(page)).Quit);
    await page.mouse.move(quit.x, quit.y);
    await page.mouse.down();
    await screenIs(page, 'ended');
    await page.mouse.up();
    // A click on the field then loads the game again, once: had the release
    // of Quit done so, this click would find the menu, and load nothing.
    const { canvas } = await layout(page);
    await Promise.all([page.waitForNavigation({ timeout: TIMEOUT_MS }),
                       page.mouse.click(canvas.x + canvas.width / 2, canvas.y + canvas.height / 2)]);
    await screenIs(page, 'menu');
    assert.equal(loads, 1, 'the page loaded once, for the click');
    console.log('  Quit with the mouse ended the game; its release left it ended; a click started it again');
  } finally {
    await page.close();
  }
});

// The same scripted presses as a keyboard's and as touches at the same flips
// give the same screens as the native game.
const x4 = (name) => Array(4).fill(name);
const TOUCH_RUNS = [
  { name: 'match, paddles past their limits, two fingers at a time',
    touches: { 1: ['Two players'], 10: [...x4('Left paddle up'), ...x4('Right paddle down')],
               30: ['Right paddle down', 'Left paddle up'] },
    keys: '1:b 10:q,q,q,q,down,down,down,down 30:down,q', stop: 31 },
  { name: 'practice, the right paddle\'s controls unseen',
    touches: { 1: ['Wall practice'], 3: ['Left paddle up', 'Left paddle up'], 40: ['Left paddle down', 'Right paddle up'] },
    keys: '1:q 3:q,q 40:a,up', stop: 60 },
];

test('touch runs: the same frames as the same keys on the Linux build', async (t) => {
  for (const run of TOUCH_RUNS) await t.test(run.name, async () => {
    const expected = replayScreen(replay, root, run.keys, run.stop);
    const { rgb, page } = await pageScreen(s, run.touches, run.stop, 'Quit', { viewport: PHONE });
    try {
      await screenIs(page, 'ended');  // Quit, after the last flip, ended the game
    } finally {
      await page.close();
    }
    const { differing, first } = compare(expected, rgb);
    console.log(`  ${run.name}: flip ${run.stop}, against keys "${run.keys}": ${differing} pixels differ`);
    assert.equal(differing, 0, `${run.name}: ${differing} pixels differ, first ${first}`);
  });
});

test('full screen: a tap on Full screen fills the screen, another leaves it', async () => {
  const page = await openTouch(s, PHONE);
  try {
    const full = () => page.evaluate(() => document.fullscreenElement === document.documentElement);
    await tap(page, 'Full screen');
    await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: TIMEOUT_MS });
    assert.equal(await full(), true);
    await tap(page, 'Full screen');
    await page.waitForFunction(() => document.fullscreenElement === null, { timeout: TIMEOUT_MS });
    console.log('  the page went full screen and back');
  } finally {
    await page.close();
  }
});

// Polls fn in the page, across the page's own reloads, until it answers.
async function settles(page, fn, arg) {
  const deadline = Date.now() + TIMEOUT_MS;
  for (;;) {
    try {
      const value = await page.evaluate(fn, arg);
      if (value) return value;
    } catch (e) {
      if (!/context was destroyed|navigation/i.test(String(e))) throw e;
    }
    assert.ok(Date.now() < deadline, `timed out waiting for ${fn}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// The names of the site's caches, once the page is controlled by a worker
// and the cache of `build` holds `files` entries.
const keptCaches = (page, want) => settles(page, async ({ build, files }) => {
  if (!navigator.serviceWorker.controller) return null;
  const keys = await caches.keys();
  const mine = keys.find((k) => k.endsWith(' ' + build));
  return mine && (await (await caches.open(mine)).keys()).length === files ? keys : null;
}, want);

const builtWorker = (dir) => {
  const text = readFileSync(join(dir, 'sw.js'), 'utf8');
  return { build: /const BUILD = '([0-9a-f]{16})'/.exec(text)[1],
           files: (/const FILES = \[([^\]]*)\]/.exec(text)[1].match(/'[^']*'/g) || []).length };
};

// Writes a newer build of the site into `site`: another page and game,
// marked, through the site's own build script (web/site.cmake).
function writeNewerBuild(work, site) {
  const web = join(work, 'web');
  cpSync(join(root, 'web'), web, { recursive: true });
  writeFileSync(join(web, 'index.html'),
                readFileSync(join(web, 'index.html'), 'utf8').replace('<title>', '<meta name="build" content="2">\n<title>'));
  for (const ending of ['.js', '.wasm']) copyFileSync(game + ending, join(work, 'rebondo' + ending));
  appendFileSync(join(work, 'rebondo.js'), '\nwindow.rebondoBuild = 2;\n');
  const r = spawnSync(cmake, [`-DSITE=${site}`, `-DWEB=${web}`, `-DGAME=${join(work, 'rebondo')}`,
                              `-DDATA=${join(root, 'data')}`, `-DFACTS=${facts}`,
                              `-DNODE=${process.execPath}`, '-P', join(root, 'web/site.cmake')], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
}

// Which build's page and game run, once the game shows its menu (across
// the page's own reloads): the newer build's are marked.
const buildRunning = (page) => settles(page, () => document.body.dataset.screen === 'menu' && {
  meta: document.querySelector('meta[name=build]') !== null, script: window.rebondoBuild === 2,
});

// The canvas, summed: it changes as the game plays.
const canvasSum = (page) => page.evaluate(() => {
  const c = document.getElementById('screen');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let sum = 0;
  for (let i = 0; i < d.length; i += 4) sum = (sum * 31 + d[i] + d[i + 1] + d[i + 2]) >>> 0;
  return sum;
});

test('installable from a folder; kept on the first visit, played offline; a newer build replaces it whole', async () => {
  // The site in a copy of its own, served from a folder whose name has a
  // space and an accent; a newer build is written over it later.
  const work = mkdtempSync(join(tmpdir(), 'rebondo-touch-'));
  const site = join(work, 'site');
  cpSync(siteDir, site, { recursive: true });
  const session = await startBrowser(site, { folder: 'jeux/Rebondo é' });
  try {
    const page = await openTouch(session, PHONE, { worker: true });
    const foreign = [];
    page.on('request', (r) => { if (!r.url().startsWith(session.base) && !/^(data|blob):/.test(r.url())) foreign.push(r.url()); });
    const cdp = await page.createCDPSession();
    const first = builtWorker(site);
    const kept = await keptCaches(page, first);
    assert.equal(kept.length, 1, `one cache: ${kept}`);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, [], 'Chromium finds it installable');
    const manifest = JSON.parse((await cdp.send('Page.getAppManifest')).data);
    assert.equal(manifest.name, 'Rebondo');
    assert.ok(['fullscreen', 'standalone'].includes(manifest.display));
    assert.equal(manifest.orientation, 'landscape');
    // The icons: PNGs of the sizes the manifest gives, one of them maskable.
    for (const icon of manifest.icons) {
      const png = readFileSync(join(site, icon.src));
      assert.equal(png.toString('latin1', 1, 4), 'PNG', icon.src);
      assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.sizes, icon.src);
    }
    assert.deepEqual(manifest.icons.map((i) => [i.sizes, i.purpose || 'any']),
                     [['192x192', 'any'], ['512x512', 'any'], ['512x512', 'maskable']]);
    console.log(`  served from ${session.base}: installable, ${first.files} files kept in "${kept[0]}"`);

    // Offline: the page loads from the kept site, and the game plays.
    await page.setOfflineMode(true);
    await page.reload({ waitUntil: 'load' });
    await screenIs(page, 'menu');
    await tap(page, 'Two players');
    await screenIs(page, 'play');
    const before = await canvasSum(page);
    await new Promise((r) => setTimeout(r, 300));
    assert.notEqual(await canvasSum(page), before, 'offline, the ball moves');
    console.log('  offline: the page loaded from the kept site and the match plays');

    // A newer build: another page and game, written by the site's own build
    // script, so its worker has a new digest. The next visit starts the kept
    // build at once, page and game, and the newer one is kept whole beside
    // it; the visit after that starts the newer one, whole.
    await page.setOfflineMode(false);
    writeNewerBuild(work, site);
    const second = builtWorker(site);
    assert.notEqual(second.build, first.build, 'a newer build has a new digest');
    await page.reload({ waitUntil: 'load' });
    assert.deepEqual(await buildRunning(page), { meta: false, script: false }, 'the next visit: the kept build');
    await settles(page, async () => (await navigator.serviceWorker.getRegistration())?.waiting?.state === 'installed');
    await keptCaches(page, second);
    await page.reload({ waitUntil: 'load' });
    assert.deepEqual(await buildRunning(page), { meta: true, script: true }, 'the visit after: the newer build');
    const now = await keptCaches(page, second);
    assert.deepEqual(now.filter((k) => k.startsWith('rebondo ')), [now.find((k) => k.endsWith(second.build))],
                     `only the newer build is kept: ${now}`);
    await page.setOfflineMode(true);
    await page.reload({ waitUntil: 'load' });
    await screenIs(page, 'menu');
    assert.equal(await page.evaluate(() => window.rebondoBuild), 2, 'offline, the newer build');
    assert.deepEqual(foreign, [], 'nothing fetched from elsewhere');
    console.log(`  a newer build (${first.build} -> ${second.build}): the next visit ran the kept one, the visit after the newer, whole; offline it is the newer`);
    await page.close();
  } finally {
    await session.stop();
    rmSync(work, { recursive: true, force: true });
  }
});


test('a repeat visit with a server that never answers starts the game from the kept site', async () => {
  const session = await startBrowser(siteDir);
  try {
    const page = await session.open({ worker: true });
    const kept = await keptCaches(page, builtWorker(siteDir));
    session.hold(Infinity);
    await page.reload({ waitUntil: 'load' });
    await screenIs(page, 'menu');
    assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null), 'the kept site answers the page');
    console.log(`  with no answer from the server the game started from "${kept.find((k) => k.startsWith('rebondo '))}"`);
    await page.close();
  } finally {
    await session.stop();
  }
});
