// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// What crosses between the host's page and the second player's
// (web/page/wire.js), in node: pictures cut to fit a packet come back as
// the same pixels, reports and the host's word of presses taken come back
// as sent, and what is not exactly one of them is refused whole.
//   node test_wire.mjs SITE_DIR   (the site is not needed)
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { PICTURE_BYTES, PRESSES, PRESSES_MAX, REPORTED, decodePicture, decodeReport, decodeTaken, encodeParts,
         picture, report, taken } from '../../web/page/wire.js';

const W = 320, H = 240;

// A screen's RGBA pixels, as the canvas widens 5-6-5: each pixel from fn(x, y).
function screen(fn) {
  const rgba = new Uint8ClampedArray(W * H * 4);
  for (let y = 0; y < H; y++) {
    for (let x = 0; x < W; x++) {
      const p = fn(x, y), i = 4 * (y * W + x);
      rgba.set([(p >> 11) << 3, (p >> 5 & 63) << 2, (p & 31) << 3, 255], i);
    }
  }
  return rgba;
}
let seed = 1;
const noise = () => { seed = (seed * 1103515245 + 12345) >>> 0; return seed >>> 16; };
const pixel = (rgba, x, y) => {
  const i = 4 * (y * W + x);
  return (rgba[i] >> 3) << 11 | (rgba[i + 1] >> 2) << 5 | rgba[i + 2] >> 3;
};

const SCREENS = [
  { name: 'one colour', rgba: screen(() => 0x1234) },
  { name: 'noise, no two pixels alike in a row', rgba: screen(() => noise()) },
  { name: 'stripes', rgba: screen((x, y) => ((x >> 3) + y) & 1 ? 0xffff : 0) },
];
const RECTS = [
  { x: 0, y: 0, w: W, h: H },
  { x: 0, y: 17, w: W, h: 1 },
  { x: W - 1, y: H - 1, w: 1, h: 1 },
  { x: 13, y: 9, w: 101, h: 77 },
];

for (const { name, rgba } of SCREENS) {
  test(`pictures of ${name}: each fits a packet, and the rectangles come back whole, pixel for pixel`, () => {
    for (const r of RECTS) {
      const parts = encodeParts(rgba, W, r);
      let area = 0;
      parts.forEach(({ r: part, part: bytes }, n) => {
        const message = picture(n + 1, 7, [bytes]);
        assert.ok(message.byteLength <= PICTURE_BYTES, `${message.byteLength} bytes in one picture`);
        const got = decodePicture(message, W, H);
        assert.equal(got.number, n + 1);
        assert.equal(got.taken, 7);
        assert.equal(got.rects.length, 1);
        const { x, y, w, h, pixels } = got.rects[0];
        assert.deepEqual({ x, y, w, h }, part);
        for (let j = 0; j < h; j++) {
          for (let i = 0; i < w; i++) assert.equal(pixels[j * w + i], pixel(rgba, x + i, y + j));
        }
        area += w * h;
      });
      assert.equal(area, r.w * r.h, `the parts of ${JSON.stringify(r)} cover it`);
    }
  });
}

test('reports come back as sent: the pictures that came, and the presses from a number on', () => {
  for (const presses of [[], [0, 1, 2, 3], Array.from({ length: PRESSES_MAX }, (_, i) => i % PRESSES.length)]) {
    const came = [0xffffffff, 0x80000001];
    assert.deepEqual(decodeReport(report(0xfffffffe, came, 123456, presses)),
                     { last: 0xfffffffe, came, first: 123456, presses });
  }
  assert.equal(REPORTED, 64, 'two 32-bit words tell of the pictures before the last');
  assert.equal(decodeTaken(taken(0xffffffff)), 0xffffffff);
});

const bytes = (...b) => new Uint8Array(b).buffer;
const withByte = (buffer, at, value) => {
  const b = new Uint8Array(buffer.slice(0));
  b[at] = value;
  return b.buffer;
};
const good = encodeParts(screen(() => 5), W, { x: 0, y: 0, w: 4, h: 2 })[0].part;
const REFUSED = [
  { name: 'a picture cut short', buffer: picture(1, 0, [good]).slice(0, -1), decode: decodePicture },
  { name: 'a picture with a byte more', buffer: bytes(...new Uint8Array(picture(1, 0, [good])), 0), decode: decodePicture },
  { name: 'a picture of another kind', buffer: withByte(picture(1, 0, [good]), 0, 9), decode: decodePicture },
  { name: 'a picture saying two rectangles, holding one', buffer: withByte(picture(1, 0, [good]), 1, 2), decode: decodePicture },
  { name: 'a rectangle reaching past the right edge', buffer: withByte(picture(1, 0, [good]), 11, 0xff), decode: decodePicture },
  { name: 'a rectangle of no width', buffer: withByte(picture(1, 0, [good]), 14, 0), decode: decodePicture },
  { name: 'a run of none', buffer: withByte(picture(1, 0, [good]), 18, 0), decode: decodePicture },
  { name: 'a report cut short', buffer: report(1, [0, 0], 1, [0, 1]).slice(0, -1), decode: decodeReport },
  { name: 'a report with a press that is none', buffer: report(1, [0, 0], 1, [PRESSES.length]), decode: decodeReport },
  { name: 'a report with more presses than one carries',
    buffer: report(1, [0, 0], 1, Array(PRESSES_MAX + 1).fill(0)), decode: decodeReport },
  { name: 'a report of another kind', buffer: withByte(report(1, [0, 0], 1, []), 0, 1), decode: decodeReport },
  { name: 'a word of presses taken, a byte short', buffer: taken(3).slice(0, -1), decode: decodeTaken },
  { name: 'a word of presses taken of another kind', buffer: withByte(taken(3), 0, 2), decode: decodeTaken },
  { name: 'a string', buffer: 'U1', decode: decodeReport },
];
for (const { name, buffer, decode } of REFUSED) {
  test(`refused whole: ${name}`, () => assert.equal(decode(buffer, W, H), null));
}
