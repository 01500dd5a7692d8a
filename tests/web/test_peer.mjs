// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// A second player on another device: two headless Chromium browsers, the
// host's and the second player's (a desktop, then a phone), through the
// site's own server (web/server/serve.mjs --lan, as tools/play web --lan
// starts it), WebRTC between them. Run inside tools/in-netns, a network
// of its own: the server's --lan address is the veth's.
//   tools/in-netns node test_peer.mjs SITE_DIR ROOT
// The tests follow one another in one session, each from where the last one
// left the pages: a node:test file, run in order. REBONDO_PICTURES=DIR also
// writes the host's page and a phone joined to it as DIR/second-player.png.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { chromiumVersion, startBrowser } from '../../tools/browser/browser.mjs';
import { controls, tap } from './controls.mjs';
import { pixels, recordHost, sameStillPicture } from './fixture.mjs';
import * as pad from './pads.mjs';
import { TIMEOUT_MS } from './replay.mjs';

const [siteDir, root] = process.argv.slice(2);
if (!root) {
  console.error('usage: tools/in-netns node test_peer.mjs SITE_DIR ROOT');
  process.exit(2);
}
const GONE_MS = 5000;   // a closed page, or the host's game's end, is told within this
const UP = 273, DOWN = 274, B = 98, Q = 113, A = 97, SPACE = 32, Y = 121;
const DOM_KEYS = { [UP]: 'ArrowUp', [DOWN]: 'ArrowDown', [B]: 'b', [Q]: 'q', [A]: 'a', [SPACE]: ' ', [Y]: 'y' };
const PHONE = { width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const GUEST_TOUCH = ['Right paddle up', 'Right paddle down', 'Leave'];
const JOIN_URL = /\/join\.html#join=([0-9a-f]+)$/;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---------------------------------------------------------------------------
// The server, the devices, the pages
// ---------------------------------------------------------------------------

// The site's server on the machine's network address, on `port` (0: any
// free one).
async function startServer(port = 0) {
  const server = spawn(process.execPath, [join(root, 'web/server/serve.mjs'), siteDir, '--lan', '--port', String(port)],
                       { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const m = /http:\/\/\S+\//.exec(out);
      if (m) resolve(m[0]);
    });
    server.once('exit', (code) => reject(new Error(`serve.mjs ended with ${code}: ${out}`)));
  });
  const ended = new Promise((resolve) => server.once('exit', resolve));
  return { url, stop: () => { server.kill(); return ended; } };
}

// Loses `percent` of the UDP packets (WebRTC's: both browsers, both ways)
// at random, nftables' numgen in this test's own network; 0: none.
const LOSS_TABLE = 'rebondo_loss';
function loseUdp(percent) {
  spawnSync('nft', ['delete', 'table', 'inet', LOSS_TABLE]);
  if (!percent) return;
  const some = percent < 100 ? `numgen random mod 100 < ${percent}` : '';
  const rules = `table inet ${LOSS_TABLE} {
    chain out {
      type filter hook output priority 0; policy accept;
      meta l4proto udp ${some} counter drop
    }
  }\n`;
  const r = spawnSync('nft', ['-f', '-'], { input: rules, encoding: 'utf8' });
  assert.equal(r.status, 0, `nft: ${r.stderr}`);
}
// The packets lost since the last loseUdp().
function udpLost() {
  const r = spawnSync('nft', ['list', 'table', 'inet', LOSS_TABLE], { encoding: 'utf8' });
  return Number(/counter packets (\d+)/.exec(r.stdout)?.[1] ?? 0);
}

const screenIs = (page, screen) =>
  page.waitForFunction((want) => document.body.dataset.screen === want, { timeout: TIMEOUT_MS }, screen);
const statusIs = (page, text, timeout = TIMEOUT_MS) =>
  page.waitForFunction((want) => document.querySelector('[role=status]').textContent === want, { timeout }, text);
// The status line starts with `text`, the path it took after a colon.
const statusSays = (page, text, timeout = TIMEOUT_MS) =>
  page.waitForFunction((want) => document.querySelector('[role=status]').textContent.split(':')[0] === want,
                       { timeout }, text);
const messageHas = (page, pattern, timeout = TIMEOUT_MS) =>
  page.waitForFunction((want) => new RegExp(want).test(document.getElementById('message').textContent),
                       { timeout }, pattern.source);
const keys = (page) => page.evaluate(() => window.rebondoTest.keys.map(([sym, down]) => [sym, down]));
const flips = (page) => page.evaluate(() => window.rebondoTest.flips);
const clearKeys = (page) => page.evaluate(() => { window.rebondoTest.keys = []; });

// Presses Invite a second player and waits for the join link.
async function invite(host) {
  const old = await host.$eval('#join-link', (a) => a.href);
  await host.click('aria/Invite a second player[role="button"]');
  await host.waitForFunction((was) => {
    const a = document.getElementById('join-link');
    return a.href !== was && /#join=/.test(a.href) && !a.closest('[hidden]');
  }, { timeout: TIMEOUT_MS }, old);
  return host.$eval('aria/Join link[role="link"]', (a) => a.href);
}

// Opens the join link in a browser and waits for the host to see it joined.
async function joinAs(device, host, link, viewport = null) {
  const guest = await device.open({ url: link, viewport, setup: { fn: pad.padStub } });
  await statusSays(host, 'Second player joined');
  await guest.waitForFunction(() => document.getElementById('message').textContent !== 'Joining the game...',
                              { timeout: TIMEOUT_MS });
  return guest;
}

// The keys the host's game took after act(), once it took `count` (a serve
// pause holds them back up to 1.5 s) and nothing more came for a while.
// Keys to be ignored go before one that is not, whose arrival says that
// theirs would have come.
async function takenAfter(host, count, act) {
  await clearKeys(host);
  await act();
  await host.waitForFunction((n) => window.rebondoTest.keys.length >= n, { timeout: TIMEOUT_MS }, count);
  await sleep(300);
  return keys(host);
}
const pressOn = (device, host, syms, count) => takenAfter(host, count, async () => {
  for (const sym of syms) await device.keyboard.press(DOM_KEYS[sym]);
});

// The host's page and the second device's, side by side in one picture
// (ImageMagick's convert), the phone's at its CSS pixels' size.
async function sideBySide(host, guest, file) {
  const dir = mkdtempSync(join(tmpdir(), 'rebondo-pictures-'));
  try {
    // Both at once, so that the ball in play stands at about the same place.
    await Promise.all([host.screenshot({ path: join(dir, 'host.png'), fullPage: true }),
                       guest.screenshot({ path: join(dir, 'guest.png') })]);
    const r = spawnSync('convert', [join(dir, 'host.png'), '(', '-size', '16x1', 'xc:#444', ')',
                                    '(', join(dir, 'guest.png'), '-resize', `${PHONE.width}x`, ')',
                                    '-background', '#444', '-gravity', 'center', '+append', '-strip', file],
                        { encoding: 'utf8' });
    assert.equal(r.status, 0, r.stderr);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Page errors and console errors, which the junk must not cause.
const troubles = (page) => page.console.filter((m) => m.type === 'error' || m.type === 'pageerror');

// ---------------------------------------------------------------------------
// Tests
// ---------------------------------------------------------------------------

let server, hostDevice, guestDevice, host, guest, link;

before(async () => {
  console.log(`${chromiumVersion()}, node ${process.version}`);
  server = await startServer();
  hostDevice = await startBrowser(siteDir, { base: server.url });
  guestDevice = await startBrowser(siteDir, { base: server.url });
  host = await hostDevice.open({ setup: { fn: recordHost } });
  await screenIs(host, 'menu');
});

after(async () => {
  await hostDevice?.stop();
  await guestDevice?.stop();
  server?.stop();
});

test('invite: PeerJS loaded only then; a join link with 128 random bits, the same link in a QR code that zbar reads, a status line', async () => {
  const engine = () => host.evaluate(() => [typeof window.Peer, typeof window.qrcode]);
  assert.deepEqual(await engine(), ['undefined', 'undefined'], 'the game started without PeerJS and the QR encoder');
  link = await invite(host);
  assert.deepEqual(await engine(), ['function', 'function']);
  assert.match(link, JOIN_URL);
  assert.equal(JOIN_URL.exec(link)[1].length, 32, 'a secret of 32 hex digits');
  assert.ok(link.startsWith(server.url), `${link} is on the page's own server`);
  const qr = await host.$eval('aria/QR code of the join link[role="image"]', (img) => img.src);
  const dir = mkdtempSync(join(tmpdir(), 'rebondo-qr-'));
  try {
    const file = join(dir, 'join.gif');
    writeFileSync(file, Buffer.from(qr.replace(/^data:[^,]*;base64,/, ''), 'base64'));
    const read = spawnSync('zbarimg', ['--quiet', '--raw', file], { encoding: 'utf8' });
    assert.equal(read.status, 0, `zbarimg: ${read.stderr}`);
    assert.equal(read.stdout.trim(), link);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  assert.match(await host.$eval('[role=status]', (p) => p.textContent), /join link/);
});

test('join: the second page asks for none of the game\'s files, shows the host\'s menu, pixel for pixel, and says it', async () => {
  guest = await joinAs(guestDevice, host, link);
  const asked = await guest.evaluate(() => performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname));
  assert.deepEqual(asked.filter((path) => /rebondo\.(js|wasm)$|\/data\//.test(path)), [],
                   `the second page runs no game: ${asked.join(' ')}`);
  await messageHas(guest, /menu/);
  await sameStillPicture(host, guest, 'menu', TIMEOUT_MS);
  assert.deepEqual(Object.keys(await controls(guest)).sort(), ['Full screen', 'Leave'],
                   'a desktop second page: Leave and Full screen');
});

test('keys: Up and Down from the second device move the host\'s right paddle; B, Q, A, Space, Y do nothing', async () => {
  // In the menu the second player cannot choose.
  assert.deepEqual(await pressOn(guest, host, [B, Q, Y, SPACE, UP], 2), [[UP, true], [UP, false]]);
  assert.equal(await host.evaluate(() => document.body.dataset.screen), 'menu');
  await host.keyboard.press('b');
  await screenIs(host, 'play');
  await messageHas(guest, /^$/);
  const before = await pixels(host);
  assert.deepEqual(await pressOn(guest, host, [UP, DOWN, UP], 6),
                   [[UP, true], [UP, false], [DOWN, true], [DOWN, false], [UP, true], [UP, false]]);
  assert.notEqual(await pixels(host), before, 'the host\'s picture moved');
  assert.deepEqual(await pressOn(guest, host, [B, Q, A, SPACE, Y, DOWN], 2), [[DOWN, true], [DOWN, false]],
                   'nothing but Up and Down crosses');
  assert.equal(await host.evaluate(() => document.body.dataset.screen), 'play', 'the host\'s game goes on');
  // The host's own keys still work.
  assert.deepEqual(await pressOn(host, host, [A, UP], 4), [[A, true], [A, false], [UP, true], [UP, false]]);
});

test('a pad on the second device: the first pad pressed moves the host\'s right paddle (d-pad and left stick); the page\'s keys say so', async () => {
  const act = async (...names) => {
    for (const name of names) {
      await guest.evaluate((n) => window.rebondoTestAct(n), name);
      await sleep(50);  // the second page reads its pads at its display frames
    }
  };
  await act('pad0.connect', 'pad1.connect');
  assert.deepEqual(await takenAfter(host, 6, () => act(
    `pad1.b${pad.UP}=1`, `pad1.b${pad.UP}=0`,              // pad 1 takes the right paddle
    `pad1.a${pad.LEFT_Y}=0.9`, `pad1.a${pad.LEFT_Y}=0`,
    `pad0.b${pad.DOWN}=1`, `pad0.b${pad.DOWN}=0`,          // the other pad has no paddle here
    `pad1.b${pad.DOWN}=1`, `pad1.b${pad.DOWN}=0`)),
  [[UP, true], [UP, false], [DOWN, true], [DOWN, false], [DOWN, true], [DOWN, false]]);
  await act('pad0.disconnect', 'pad1.disconnect');
  const table = await guest.$eval('#second-keys', (t) => (getComputedStyle(t).display === 'none' ? '' : t.innerText));
  assert.match(table, /Up.*Down.*right paddle/);
  assert.match(table, /pad: d-pad or left stick\s+the right paddle/);
});

test('the status lines say how the devices are connected, in words, and the pictures cross unordered, never sent again', async () => {
  const says = (page, pattern) => page.waitForFunction(
    (p) => new RegExp(p).test(document.querySelector('[role=status]').textContent), { timeout: TIMEOUT_MS }, pattern.source);
  await says(host, /^Second player joined: directly, \d+ ms there and back$/);
  await says(guest, /^Connected to the host directly, \d+ ms there and back$/);
  for (const page of [host, guest]) assert.equal(await page.evaluate(() => document.body.dataset.peerPath), 'direct');
  assert.equal(await host.evaluate(() => document.body.dataset.guest), 'here');
  for (const page of [host, guest]) {
    assert.deepEqual(await page.evaluate(() => {
      const c = window.rebondoPeer.pictures();
      return [c.ordered, c.maxRetransmits, c.readyState];
    }), [false, 0, 'open']);
  }
});

test('still pictures: a serve pause, and a hidden host page, which the second page calls paused', async () => {
  await sameStillPicture(host, guest, 'serve pause', TIMEOUT_MS);
  const show = await hostDevice.hide(host);
  try {
    await messageHas(guest, /paused/);
    await sameStillPicture(host, guest, 'hidden host page', TIMEOUT_MS);
  } finally {
    await show();
  }
  await messageHas(guest, /^$/);
});

test('a third device is told the game is full; the two playing go on', async () => {
  const third = await guestDevice.open({ url: link });
  try {
    await messageHas(third, /full/);
    assert.match(await host.$eval('[role=status]', (p) => p.textContent), /^Second player joined/);
    assert.deepEqual(await pressOn(guest, host, [DOWN], 2), [[DOWN, true], [DOWN, false]]);
  } finally {
    await third.close();
  }
});

test('junk on the data channel is dropped: no error, a few presses a frame at most, the host keeps going', async () => {
  const from = await flips(host);
  await clearKeys(host);
  await guest.evaluate(() => {
    const channel = window.rebondoPeer.connection().dataChannel;
    const junk = ['', 'U', 'U2', 'u1', 'X1', ' U1', 'U1 ', 'toString', '__proto__', 'constructor', 'bye2',
                  '{"key":98}', 'B1', 'Q1', 'A1', 'Y1', 'S1', 'U'.repeat(1000), '\u0000\uffff'];
    for (const j of junk) channel.send(j);
    for (const n of [0, 1, 7, 65536]) channel.send(new Uint8Array(n).fill(n & 0xff));
    // A flood of valid presses and of junk, out of order.
    for (let i = 0; i < 3000; i++) channel.send(['U0', 'D1', 'U1', 'D0', 'Z9'][i % 5]);
    // Reports that are none: short, too long, a press that is none, more
    // presses than a report carries.
    const pictures = window.rebondoPeer.pictures();
    const report = (count, press, extra = 0) => {
      const b = new Uint8Array(18 + count + extra);
      b[0] = 2;
      b[13] = 1;
      b[17] = count;
      b.fill(press, 18);
      return b;
    };
    for (const b of [new Uint8Array([2]), report(1, 4), report(1, 0, 1), report(33, 0), report(2, 255), 'U1'])
      pictures.send(b);
  });
  await sleep(3000);  // a serve pause (1.5 s) may come in between
  const taken = await host.evaluate(() => window.rebondoTest.keys);
  assert.ok(taken.every(([sym]) => sym === UP || sym === DOWN), `only Up and Down: ${JSON.stringify(taken)}`);
  const perFrame = {};
  for (const [, , flip] of taken) perFrame[flip] = (perFrame[flip] || 0) + 1;
  assert.ok(Math.max(0, ...Object.values(perFrame)) <= 2, `at most two presses a frame: ${JSON.stringify(perFrame)}`);
  assert.ok(taken.length < 600, `the flood is mostly dropped: ${taken.length} taken of 2400`);
  assert.ok(await flips(host) > from + 100, 'the host\'s game kept running');
  assert.deepEqual(troubles(host), [], 'no error on the host\'s page');
  // The host's junk on the second page is dropped as well.
  await host.evaluate(() => {
    const channel = window.rebondoPeer.connection().dataChannel;
    const bad = [[1], [1, 1], [1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0], [1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 2, 0, 0, 0],
                 [1, 1, 0x3f, 1, 0, 0, 2, 0, 1, 0, 2, 0, 0, 0], [2, 0], [1, 2, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0]];
    for (const b of bad) channel.send(new Uint8Array(b));
    channel.send('U1');
    channel.send(new Uint8Array(100000));
    // and on the pictures' channel
    const pictures = window.rebondoPeer.pictures();
    for (const b of bad) pictures.send(new Uint8Array(b));
    pictures.send(new Uint8Array([3, 1, 0, 0]));
  });
  await sleep(500);
  assert.deepEqual(troubles(guest), [], 'no error on the second page');
  await sameStillPicture(host, guest, 'after the junk', TIMEOUT_MS);
  assert.deepEqual(await pressOn(guest, host, [UP], 2), [[UP, true], [UP, false]], 'the second player still plays');
});

test('10 % of the packets lost: every lost picture repaired, every press taken once and in order', async () => {
  const sequence = [UP, UP, DOWN, UP, DOWN, DOWN, UP, DOWN, UP, UP, DOWN, DOWN, UP, DOWN, UP, UP, DOWN, UP, DOWN, DOWN];
  const lostBefore = await guest.evaluate(() => window.rebondoPeer.lost());
  loseUdp(10);
  try {
    assert.deepEqual(await pressOn(guest, host, sequence, 2 * sequence.length),
                     sequence.flatMap((sym) => [[sym, true], [sym, false]]));
    // The match's pictures go on until one of them is lost, then the
    // picture must be whole again once still.
    await guest.waitForFunction((n) => window.rebondoPeer.lost() > n, { timeout: TIMEOUT_MS }, lostBefore);
    assert.ok(udpLost() > 0, 'packets were lost');
    await sameStillPicture(host, guest, 'a serve pause with 10 % lost', TIMEOUT_MS);
  } finally {
    loseUdp(0);
  }
});

test('the network cut for 5 s: the host\'s game goes on, the seat is kept, the second player comes back to it by itself', async () => {
  const CUT_MS = 5000;
  await clearKeys(host);
  const t0 = Date.now(), from = await flips(host);
  loseUdp(100);
  try {
    await host.waitForFunction(() => document.body.dataset.guest === 'away', { timeout: CUT_MS });
    assert.match(await host.$eval('[role=status]', (p) => p.textContent), /^The second player's connection dropped/);
    await guest.keyboard.press('ArrowUp');    // while cut: taken once back
    await guest.keyboard.press('ArrowDown');
    await sleep(CUT_MS - (Date.now() - t0));
    assert.ok(await flips(host) > from + 100, 'the host\'s game did not wait');
  } finally {
    loseUdp(0);
  }
  await host.waitForFunction(() => document.body.dataset.guest === 'here', { timeout: TIMEOUT_MS });
  await statusSays(host, 'Second player back');
  await host.waitForFunction(() => window.rebondoTest.keys.length >= 4, { timeout: TIMEOUT_MS });
  await sleep(300);
  assert.deepEqual(await keys(host), [[UP, true], [UP, false], [DOWN, true], [DOWN, false]]);
  await messageHas(guest, /^$/);
  await sameStillPicture(host, guest, 'back after the cut', TIMEOUT_MS);
  assert.deepEqual(await pressOn(guest, host, [DOWN], 2), [[DOWN, true], [DOWN, false]]);
});

test('the signalling server goes away with the second player in: the game and the hosting go on', async () => {
  const port = new URL(server.url).port;
  await server.stop();
  try {
    await sleep(2000);  // PeerJS's socket closes at once: its error has come
    assert.match(await host.$eval('[role=status]', (p) => p.textContent), /^Second player (joined|back):/);
    assert.equal(await host.evaluate(() => document.body.dataset.guest), 'here');
    assert.deepEqual(await pressOn(guest, host, [UP, DOWN], 4), [[UP, true], [UP, false], [DOWN, true], [DOWN, false]]);
    await sameStillPicture(host, guest, 'no signalling server', TIMEOUT_MS);
  } finally {
    server = await startServer(port);
  }
});

test('leave, then a new invitation: the host sees it, the old link no longer joins, a phone joins the new one', async () => {
  await guest.click('aria/Leave[role="button"]');
  await statusIs(host, 'Second player left', GONE_MS);
  assert.equal(await host.evaluate(() => document.body.dataset.guest), 'none');
  await messageHas(guest, /left/);
  await guest.close();

  const old = link;
  link = await invite(host);
  assert.notEqual(link, old);
  const stale = await guestDevice.open({ url: old });
  await messageHas(stale, /no longer open/);
  await stale.close();

  guest = await joinAs(guestDevice, host, link, PHONE);
  const found = await controls(guest);
  assert.deepEqual(Object.keys(found).sort(), [...GUEST_TOUCH].sort(), 'on a touch screen: the right paddle and Leave');
  const field = await guest.$eval('#screen', (c) => { const r = c.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; });
  for (const [name, box] of Object.entries(found)) {
    assert.ok(box.x >= field[2] || box.x + box.width <= field[0] || box.y >= field[3] || box.y + box.height <= field[1],
              `"${name}" leaves the field uncovered`);
  }
  assert.deepEqual(await takenAfter(host, 4, async () => {
    await tap(guest, 'Right paddle up');
    await tap(guest, 'Right paddle down');
  }), [[UP, true], [UP, false], [DOWN, true], [DOWN, false]]);
  if (process.env.REBONDO_PICTURES) await sideBySide(host, guest, join(process.env.REBONDO_PICTURES, 'second-player.png'));

  // A closed second page is seen as gone.
  await guest.close();
  await statusIs(host, 'Second player left', GONE_MS);
});

test('the host\'s game ends, then its page closes: the second page says each', async () => {
  link = await invite(host);
  guest = await joinAs(guestDevice, host, link);
  await host.keyboard.press('b');
  await screenIs(host, 'play');
  await host.keyboard.press('Space');
  await screenIs(host, 'ended');
  await messageHas(guest, /ended/, GONE_MS);
  await host.close();
  await messageHas(guest, /host has left/, GONE_MS);
  assert.deepEqual(troubles(guest), []);
});

test('no signalling server: the page says so in one line and the game goes on alone', async () => {
  // The driver's own server serves the site's files only.
  const alone = await startBrowser(siteDir);
  try {
    const page = await alone.open({ setup: { fn: recordHost } });
    await screenIs(page, 'menu');
    await page.click('aria/Invite a second player[role="button"]');
    await statusIs(page, 'No signalling server answers: the game goes on alone.');
    await page.keyboard.press('b');
    await screenIs(page, 'play');
  } finally {
    await alone.stop();
  }
});

test('two devices that cannot reach each other: the second page says so within 10 s, naming the cause, not the signalling server', async () => {
  host = await hostDevice.open({ setup: { fn: recordHost } });
  await screenIs(host, 'menu');
  link = await invite(host);
  loseUdp(100);
  try {
    guest = await guestDevice.open({ url: link });
    await guest.waitForFunction(() => document.body.dataset.peerFailure, { timeout: 10000 });
    assert.equal(await guest.evaluate(() => document.body.dataset.peerFailure), 'no-relay');
    const line = await guest.$eval('#message', (p) => p.textContent);
    assert.match(line, /cannot reach each other.*no relay/);
    assert.doesNotMatch(line, /signalling/);
  } finally {
    loseUdp(0);
  }
});
