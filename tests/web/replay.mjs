// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The browser tests' frame-exact comparison: the page and the native game
// get the same keys at the same flip numbers (the scripted-keys text of
// native/replay.cpp, e.g. "1:b 40:a,a"), the page through its frame hook
// (window.rebondoTestHooks.onFlip, see web/index.html), which dispatches DOM
// key events as a player's keyboard would, or touches its on-screen
// controls; the native game through SDL's queue. After the last flip both
// screens are read, to be compared pixel for pixel.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const W = 320, H = 240;
export const TIMEOUT_MS = 30000;  // for anything the page should do in a few seconds

// DOM key and code for each key name of the scripts.
const DOM_KEYS = {
  b: ['b', 'KeyB'], q: ['q', 'KeyQ'], a: ['a', 'KeyA'], y: ['y', 'KeyY'],
  up: ['ArrowUp', 'ArrowUp'], down: ['ArrowDown', 'ArrowDown'], space: [' ', 'Space'],
};


// Decodes an uncompressed BMP of 16 bits (5-6-5 bit fields) or 24 bits into
// RGB rows, top down. 16-bit channels are widened by shifting, low bits
// zero, as SDL widens 5-6-5 to 24 bits.
export function readBmp(bytes) {
  const b = Buffer.from(bytes);
  assert.equal(b.toString('latin1', 0, 2), 'BM');
  const offset = b.readUInt32LE(10), width = b.readInt32LE(18), height = b.readInt32LE(22);
  const bpp = b.readUInt16LE(28), rows = Math.abs(height);
  const stride = Math.ceil(width * bpp / 32) * 4;
  const rgb = Buffer.alloc(width * rows * 3);
  for (let y = 0; y < rows; y++) {
    const line = offset + (height > 0 ? rows - 1 - y : y) * stride;
    for (let x = 0; x < width; x++) {
      const o = (y * width + x) * 3;
      if (bpp === 24) {
        rgb[o] = b[line + 3 * x + 2]; rgb[o + 1] = b[line + 3 * x + 1]; rgb[o + 2] = b[line + 3 * x];
      } else if (bpp === 16) {
        const p = b.readUInt16LE(line + 2 * x);
        rgb[o] = (p >> 11) << 3; rgb[o + 1] = ((p >> 5) & 63) << 2; rgb[o + 2] = (p & 31) << 3;
      } else {
        throw new Error(`unexpected ${bpp}-bit BMP`);
      }
    }
  }
  return { width, height: rows, rgb };
}

// Pixels whose 5-6-5 value differs (the screen is 16-bit; SDL 1.2 widens
// it with the low bits zero, sdl12-compat may fill them), and the first.
// Both must be whole screens: a short one would match black pixels.
export function compare(expected, rgb) {
  assert.equal(expected.length, W * H * 3, `the expected screen has ${expected.length / 3} pixels, not ${W} x ${H}`);
  assert.equal(rgb.length, W * H * 3, `the screen has ${rgb.length / 3} pixels, not ${W} x ${H}`);
  let differing = 0, first = null;
  const same = (a, b, bits) => (a >> bits) === (b >> bits);
  for (let i = 0; i < W * H; i++) {
    const o = 3 * i;
    if (!same(expected[o], rgb[o], 3) || !same(expected[o + 1], rgb[o + 1], 2) || !same(expected[o + 2], rgb[o + 2], 3)) {
      if (!first) first = `(${i % W}, ${Math.floor(i / W)}): want ${[...expected.slice(o, o + 3)]}, got ${[...rgb.slice(o, o + 3)]}`;
      differing++;
    }
  }
  return { differing, first };
}

// The canvas widens 5-6-5 as SDL 1.2 does, the low bits of each channel zero.
export function widenedByShifting(rgb) {
  for (let o = 0; o < rgb.length; o += 3) {
    if ((rgb[o] & 7) || (rgb[o + 1] & 3) || (rgb[o + 2] & 7)) return false;
  }
  return true;
}

// The native game's screen after flip `stop`, with `keys`: REPLAY is the
// native reference (native/replay.cpp), run in ROOT, the folder of data/.
export function replayScreen(replay, root, keys, stop) {
  const dir = mkdtempSync(join(tmpdir(), 'rebondo-web-'));
  try {
    const out = join(dir, 'screen.bmp');
    const r = spawnSync(replay, [keys, String(stop), out],
                        { cwd: root, env: { ...process.env, SDL_VIDEODRIVER: 'dummy' }, encoding: 'utf8' });
    assert.equal(r.status, 0, `web_replay failed: ${r.stderr}`);
    return readBmp(readFileSync(out)).rgb;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Runs in the page before its scripts: presses the scripted keys after
// their flips, keeps each flip's time, and after flip `stop` copies the
// canvas and, when asked, presses `then`. A name that is no key's is
// window.rebondoTestAct's when it takes it (a setup of the test's that runs
// first: test_pad.mjs's gamepads), else an on-screen control's, touched by
// a finger of its own: a press and a release, as the browser reports a tap.
function pageScript(plan, stop, then, domKeys) {
  let finger = 100;
  const press = (name) => {
    if (!domKeys[name] && window.rebondoTestAct && window.rebondoTestAct(name)) return;
    if (!domKeys[name]) {
      const control = [...document.querySelectorAll('button')]
        .find((b) => (b.getAttribute('aria-label') || b.textContent) === name);
      const pointerId = ++finger;
      for (const type of ['pointerdown', 'pointerup']) {
        control.dispatchEvent(new PointerEvent(type, { pointerId, pointerType: 'touch', bubbles: true, cancelable: true }));
      }
      return;
    }
    const [key, code] = domKeys[name];
    for (const type of ['keydown', 'keyup']) window.dispatchEvent(new KeyboardEvent(type, { key, code }));
  };
  window.rebondoTest = { times: [], pixels: null };
  window.rebondoTestHooks = {
    onFlip(n) {
      const t = window.rebondoTest;
      t.times.push(performance.now());
      (plan[n] || []).forEach(press);
      if (n === stop) {
        const canvas = document.getElementById('screen');
        const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        const rgb = new Uint8Array(rgba.length / 4 * 3);
        for (let i = 0, o = 0; i < rgba.length; i += 4, o += 3) {
          rgb[o] = rgba[i]; rgb[o + 1] = rgba[i + 1]; rgb[o + 2] = rgba[i + 2];
        }
        let text = '';
        for (let k = 0; k < rgb.length; k += 8192) text += String.fromCharCode.apply(null, rgb.subarray(k, k + 8192));
        t.pixels = btoa(text);
        if (then) press(then);
      }
    },
  };
}

// "FLIP:KEY[,KEY...] ..." as { FLIP: [KEY, ...] }; a plan of touches,
// whose names hold spaces, is given as that object.
function plan(keys) {
  if (typeof keys !== 'string') return keys;
  const at = {};
  for (const word of keys.split(/\s+/).filter(Boolean)) {
    const [flip, names] = word.split(':');
    at[flip] = names.split(',');
  }
  return at;
}

// The page's canvas after flip `stop`, with `keys`; and its flip times.
// `open` adds to session.open's options (a touch screen's viewport, a setup
// of the test's own that runs before this one's).
export async function pageScreen(session, keys, stop, then = 'space', open = {}) {
  const setup = [].concat(open.setup || [], { fn: pageScript, args: [plan(keys), stop, then, DOM_KEYS] });
  const page = await session.open({ ...open, setup });
  try {
    await page.waitForFunction(() => window.rebondoTest.pixels !== null, { timeout: TIMEOUT_MS });
    const { pixels, times } = await page.evaluate(() => window.rebondoTest);
    return { rgb: Buffer.from(pixels, 'base64'), times, page };
  } catch (e) {
    await page.close();
    throw e;
  }
}
