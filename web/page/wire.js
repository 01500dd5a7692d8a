// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// What crosses between the host's page and the second player's (host.js,
// guest.js), on the two channels of their link (link.js).
//
// Words, on the reliable, ordered channel (strings): from the host, the
// screen its game shows (menu, play, ended), paused while its page is
// hidden, full for a device that comes too late; from either side, the
// heartbeat H and bye. Anything else is dropped unread.
//
// On the unordered channel that never sends anything again (binary, all
// little-endian; a message that is not exactly one of these, or reaches
// outside the screen, is refused whole):
//   pictures, host to second player: changed rectangles of the screen as
//     the host's canvas shows them, each pixel back in the screen's own
//     5-6-5 (the canvas widened it with its low bits zero, so narrowing and
//     widening again gives the same bytes), run-length coded row after row:
//       u8 KIND_PICTURE, u8 count, u32 number, u32 presses taken,
//       then count rectangles: u16 x, y, w, h,
//       then runs covering its w * h pixels: u16 length (>= 1), u16 pixel
//     numbered 1, 2, 3... A picture that comes after a later one is not
//     shown (it would paint over newer pixels): it counts as lost.
//   the host's word that it took the second player's presses up to a number:
//       u8 KIND_TAKEN, u32 presses taken
//   reports, second player to host:
//       u8 KIND_REPORT, u32 the last picture's number that came, u32 u32
//       which of the 64 before it came (bit i of the first: number - 1 - i;
//       of the second: number - 33 - i), u32 the first press's number,
//       u8 count (<= PRESSES_MAX), then count presses, one byte each:
//       PRESSES' index
//     The second player's presses are numbered 1, 2, 3... and each report
//     carries every one the host has not yet said it took: the host takes
//     each exactly once, in order, whichever reports are lost.
// The host puts back into its changed area the rectangles of each picture
// that a report shows lost (a later one came, that one not), or that no
// report has shown to have come in a while: the next pictures carry them
// again, as the canvas holds them then.
export const HEARTBEAT = 'H', BYE = 'bye', FULL = 'full', PAUSED = 'paused';
export const SCREENS = ['loading', 'menu', 'play', 'ended'];
export const isWord = (data) => typeof data === 'string' && (data === HEARTBEAT || data === BYE ||
  data === FULL || data === PAUSED || SCREENS.includes(data));

// What the second player may press: the right paddle's Up and Down, each
// pressed or released.
export const PRESSES = [['U', true], ['U', false], ['D', true], ['D', false]];
export const PRESSES_MAX = 32;  // presses one report carries at most

const KIND_PICTURE = 1, KIND_REPORT = 2, KIND_TAKEN = 3;
const HEAD = 10, RECT_HEAD = 8, RUN = 4;
const REPORT_HEAD = 18, TAKEN_SIZE = 5;
const RUN_MAX = 0xffff;
export const RECTS_MAX = 255;     // in one picture
export const REPORTED = 64;       // pictures before the last that a report tells of
export const PICTURE_BYTES = 1100;  // a picture fits one packet: losing one loses no more
export const PICTURE_HEAD = HEAD;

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

// Rectangle r of the canvas's pixels coded in parts that fit a picture
// each: [{ r, part }], r cut into rows, then a row into pieces, as needed.
export function encodeParts(rgba, width, r, budget = PICTURE_BYTES - HEAD) {
  const part = encodeRect(rgba, width, r);
  if (part.length <= budget || (r.w === 1 && r.h === 1)) return [{ r, part }];
  const [a, b] = r.h > 1
    ? [{ ...r, h: r.h >> 1 }, { ...r, y: r.y + (r.h >> 1), h: r.h - (r.h >> 1) }]
    : [{ ...r, w: r.w >> 1 }, { ...r, x: r.x + (r.w >> 1), w: r.w - (r.w >> 1) }];
  return [...encodeParts(rgba, width, a, budget), ...encodeParts(rgba, width, b, budget)];
}

// Picture `number` of coded rectangles (at most 255), telling that the
// host took the second player's presses up to `taken`: an ArrayBuffer.
export function picture(number, taken, parts) {
  let size = HEAD;
  for (const part of parts) size += part.length;
  const out = new Uint8Array(size);
  const view = new DataView(out.buffer);
  let at = HEAD;
  out[0] = KIND_PICTURE;
  out[1] = parts.length;
  view.setUint32(2, number, true);
  view.setUint32(6, taken, true);
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out.buffer;
}

// A picture's number, the presses taken and its rectangles, each with its
// pixels (5-6-5, row after row): { number, taken, rects }; or null when
// the message is not one, or does not fit a screen of width x height. The
// rectangles of one picture never overlap (the host merges those that
// touch), so together they cover one screen at most.
export function decodePicture(buffer, width, height) {
  if (!(buffer instanceof ArrayBuffer) || buffer.byteLength < HEAD) return null;
  const view = new DataView(buffer), rects = [];
  let at = HEAD, area = 0;
  if (view.getUint8(0) !== KIND_PICTURE) return null;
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
  if (at !== buffer.byteLength) return null;
  return { number: view.getUint32(2, true), taken: view.getUint32(6, true), rects };
}

export function taken(count) {
  const view = new DataView(new ArrayBuffer(TAKEN_SIZE));
  view.setUint8(0, KIND_TAKEN);
  view.setUint32(1, count, true);
  return view.buffer;
}

// The presses taken that a message from the host tells, or null.
export function decodeTaken(buffer) {
  if (!(buffer instanceof ArrayBuffer) || buffer.byteLength !== TAKEN_SIZE) return null;
  const view = new DataView(buffer);
  return view.getUint8(0) === KIND_TAKEN ? view.getUint32(1, true) : null;
}

// A report: the last picture's number that came, which of the REPORTED
// before it came ([u32, u32]), the number of the first press, and the
// presses (indices of PRESSES) from it on.
export function report(last, came, first, presses) {
  const view = new DataView(new ArrayBuffer(REPORT_HEAD + presses.length));
  view.setUint8(0, KIND_REPORT);
  view.setUint32(1, last, true);
  view.setUint32(5, came[0], true);
  view.setUint32(9, came[1], true);
  view.setUint32(13, first, true);
  view.setUint8(17, presses.length);
  presses.forEach((p, i) => view.setUint8(REPORT_HEAD + i, p));
  return view.buffer;
}

// { last, came, first, presses } of a report, or null.
export function decodeReport(buffer) {
  if (!(buffer instanceof ArrayBuffer) || buffer.byteLength < REPORT_HEAD) return null;
  const view = new DataView(buffer);
  const count = view.getUint8(17);
  if (view.getUint8(0) !== KIND_REPORT || count > PRESSES_MAX || buffer.byteLength !== REPORT_HEAD + count) return null;
  const presses = Array.from(new Uint8Array(buffer, REPORT_HEAD, count));
  if (presses.some((p) => p >= PRESSES.length)) return null;
  return { last: view.getUint32(1, true), came: [view.getUint32(5, true), view.getUint32(9, true)],
           first: view.getUint32(13, true), presses };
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
