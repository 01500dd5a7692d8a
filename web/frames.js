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
'use strict';
(function (root) {
  var KIND_PIXELS = 1;
  var HEAD = 2, RECT_HEAD = 8, RUN = 4;
  var RUN_MAX = 0xffff;

  function narrow(rgba, i) {
    return (rgba[i] >> 3) << 11 | (rgba[i + 1] >> 2) << 5 | rgba[i + 2] >> 3;
  }

  // One rectangle of the canvas's pixels rgba, a screen `width` pixels
  // wide, coded: its part of a message (a Uint8Array).
  function encodeRect(rgba, width, r) {
    var out = new DataView(new ArrayBuffer(RECT_HEAD + RUN * r.w * r.h));
    var at = RECT_HEAD, run = 0, pixel = -1;
    out.setUint16(0, r.x, true);
    out.setUint16(2, r.y, true);
    out.setUint16(4, r.w, true);
    out.setUint16(6, r.h, true);
    for (var y = r.y; y < r.y + r.h; y++) {
      for (var i = 4 * (y * width + r.x), end = i + 4 * r.w; i < end; i += 4) {
        var p = narrow(rgba, i);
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
  function message(parts) {
    var size = HEAD;
    parts.forEach(function (part) { size += part.length; });
    var out = new Uint8Array(size), at = HEAD;
    out[0] = KIND_PIXELS;
    out[1] = parts.length;
    parts.forEach(function (part) {
      out.set(part, at);
      at += part.length;
    });
    return out.buffer;
  }

  // The rectangles of a message, each with its pixels (5-6-5, row after
  // row), or null when the message is not one, or does not fit a screen of
  // width x height.
  function decode(buffer, width, height) {
    if (!(buffer instanceof ArrayBuffer) || buffer.byteLength < HEAD) return null;
    var view = new DataView(buffer), at = HEAD, rects = [];
    if (view.getUint8(0) !== KIND_PIXELS) return null;
    for (var n = view.getUint8(1); n > 0; n--) {
      if (at + RECT_HEAD > buffer.byteLength) return null;
      var r = { x: view.getUint16(at, true), y: view.getUint16(at + 2, true),
                w: view.getUint16(at + 4, true), h: view.getUint16(at + 6, true) };
      at += RECT_HEAD;
      if (r.w === 0 || r.h === 0 || r.x + r.w > width || r.y + r.h > height) return null;
      var pixels = new Uint16Array(r.w * r.h), filled = 0;
      while (filled < pixels.length) {
        if (at + RUN > buffer.byteLength) return null;
        var run = view.getUint16(at, true);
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
  function paint(image, r) {
    var rgba = image.data, k = 0;
    for (var y = r.y; y < r.y + r.h; y++) {
      for (var i = 4 * (y * image.width + r.x), end = i + 4 * r.w; i < end; i += 4) {
        var p = r.pixels[k++];
        rgba[i] = (p >> 11) << 3;
        rgba[i + 1] = (p >> 5 & 63) << 2;
        rgba[i + 2] = (p & 31) << 3;
        rgba[i + 3] = 255;
      }
    }
  }

  root.RebondoFrames = { encodeRect: encodeRect, message: message, decode: decode, paint: paint, RECTS_MAX: 255 };
})(typeof window !== 'undefined' ? window : globalThis);
