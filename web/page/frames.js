// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The host's frames as they cross to the second player's page (peer.js):
// changed rectangles of the screen, each pixel back in the screen's own
// 5-6-5 (the canvas widened it with its low bits zero, so narrowing and
// widening again gives the same bytes), run-length coded row after row. A
// message:
//   u8 KIND_PIXELS, u8 count, then count rectangles:
//   u16 x, y, w, h, then runs covering its w * h pixels: u16 length (>= 1), u16 pixel
// all little-endian. A message that is not exactly that, or reaches outside
// the screen, is refused whole.
const KIND_PIXELS = 1;
const HEAD = 2, RECT_HEAD = 8, RUN = 4;
const RUN_MAX = 0xffff;
export const RECTS_MAX = 255;  // in one message

function narrow(rgba, i) {
  return (rgba[i] >> 3) << 11 | (rgba[i + 1] >> 2) << 5 | rgba[i + 2] >> 3;
}

// One rectangle of the canvas's pixels rgba, a screen `width` pixels
// wide, coded: its part of a message (a Uint8Array).
export function encodeRect(rgba, width, r) {
  const out = new DataView(new ArrayBuffer(RECT_HEAD + RUN * r.w * r.h));
  let at = RECT_HEAD, run = 0, pixel = -1;
  out.setUint16(0, r.x, true);
  out.setUint16(2, r.y, true);
  out.setUint16(4, r.w, true);
  out.setUint16(6, r.h, true);
  for (let y = r.y; y < r.y + r.h; y++) {
    for (let i = 4 * (y * width + r.x), end = i + 4 * r.w; i < end; i += 4) {
      const p = narrow(rgba, i);
      if (p === pixel && run < RUN_MAX) {
        run++;
        continue;
      }
      if (run) {
        out.setUint16(at, run, true);
        out.setUint16(at + 2, pixel, true);
        at += RUN;
      }
      pixel = p;
      run = 1;
    }
  }
  out.setUint16(at, run, true);
  out.setUint16(at + 2, pixel, true);
  return new Uint8Array(out.buffer, 0, at + RUN);
}

// The message of coded rectangles (at most 255): an ArrayBuffer.
export function message(parts) {
  let size = HEAD;
  for (const part of parts) size += part.length;
  const out = new Uint8Array(size);
  let at = HEAD;
  out[0] = KIND_PIXELS;
  out[1] = parts.length;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out.buffer;
}

// The rectangles of a message, each with its pixels (5-6-5, row after
// row), or null when the message is not one, or does not fit a screen of
// width x height. The rectangles of one message never overlap (the host
// merges those that touch), so together they cover one screen at most.
export function decode(buffer, width, height) {
  if (!(buffer instanceof ArrayBuffer) || buffer.byteLength < HEAD) return null;
  const view = new DataView(buffer), rects = [];
  let at = HEAD, area = 0;
  if (view.getUint8(0) !== KIND_PIXELS) return null;
  for (let n = view.getUint8(1); n > 0; n--) {
    if (at + RECT_HEAD > buffer.byteLength) return null;
    const r = { x: view.getUint16(at, true), y: view.getUint16(at + 2, true),
              w: view.getUint16(at + 4, true), h: view.getUint16(at + 6, true) };
    at += RECT_HEAD;
    area += r.w * r.h;
    if (r.w === 0 || r.h === 0 || r.x + r.w > width || r.y + r.h > height || area > width * height) return null;
    const pixels = new Uint16Array(r.w * r.h);
    let filled = 0;
    while (filled < pixels.length) {
      if (at + RUN > buffer.byteLength) return null;
      const run = view.getUint16(at, true);
      if (run === 0 || filled + run > pixels.length) return null;
      pixels.fill(view.getUint16(at + 2, true), filled, filled + run);
      filled += run;
      at += RUN;
    }
    r.pixels = pixels;
    rects.push(r);
  }
  return at === buffer.byteLength ? rects : null;
}

// Writes a decoded rectangle into an ImageData of the whole screen, each
// channel widened with its low bits zero, as the host's canvas has it.
export function paint(image, r) {
  const rgba = image.data;
  let k = 0;
  for (let y = r.y; y < r.y + r.h; y++) {
    for (let i = 4 * (y * image.width + r.x), end = i + 4 * r.w; i < end; i += 4) {
      const p = r.pixels[k++];
      rgba[i] = (p >> 11) << 3;
      rgba[i + 1] = (p >> 5 & 63) << 2;
      rgba[i + 2] = (p & 31) << 3;
      rgba[i + 3] = 255;
    }
  }
}
