// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The field's size and the page's layout. On a desktop the canvas takes the
// largest whole number of device pixels per game pixel that fits, the keys
// listed below it; in full screen (fullscreen.js), the whole screen's. On a
// touch screen (body.touch, found at once or at a later first touch) the
// field fills the room the on-screen controls leave, in whole device pixels
// unless that would give up more than a fifth of it. Where the columns
// beside the field are too narrow for the Invite button (a tablet in
// landscape: body.narrow), it joins Full screen and Quit in the row above.
import { fullScreen } from './fullscreen.js';

const SIDE = 88;     // CSS pixels: a column of controls beside the field in landscape,
const TOP = 64;      // the row of Full screen and Quit above it,
const BELOW = 160;   // and the room for the paddles' controls below it
const INVITE_SIDE = 168;  // beside the field, room for Invite a second player on two lines
const DESKTOP_MARGIN = 16, DESKTOP_BELOW = 200;  // room around the field and for the keys table
const WHOLE_AT_LEAST = 0.8;  // of the largest fractional scale, to keep whole device pixels

const body = document.body;
const canvas = document.getElementById('screen');
const W = canvas.width, H = canvas.height;
const coarse = window.matchMedia('(pointer: coarse)');
const switched = [];

export const touchScreen = () => body.classList.contains('touch');
// fn() when the page turns to the touch layout.
export const onTouchLayout = (fn) => switched.push(fn);

// Whole device pixels per game pixel, unless they give up too much of `most`.
const touchScale = (most) => (Math.floor(most) >= WHOLE_AT_LEAST * most ? Math.floor(most) : most);

function fit() {
  const ratio = window.devicePixelRatio || 1;
  const w = window.innerWidth, h = window.innerHeight;
  let scale;
  const full = !touchScreen() && fullScreen();
  body.classList.toggle('full', full);
  if (full) {
    scale = Math.max(1, Math.floor(Math.min(w * ratio / W, h * ratio / H)));
  } else if (!touchScreen()) {
    const room = Math.min(w - DESKTOP_MARGIN, h - DESKTOP_BELOW);
    scale = Math.max(1, Math.floor(Math.min(room * ratio / H, (w - DESKTOP_MARGIN) * ratio / W)));
  } else {
    const landscape = w >= h;
    body.classList.toggle('landscape', landscape);
    body.classList.toggle('portrait', !landscape);
    const beside = Math.min((w - 2 * SIDE) * ratio / W, h * ratio / H);
    scale = touchScale(landscape ? beside : Math.min(w * ratio / W, (h - TOP - BELOW) * ratio / H));
    const narrow = landscape && (w - W * scale / ratio) / 2 < INVITE_SIDE;
    body.classList.toggle('narrow', narrow);
    if (narrow) scale = touchScale(Math.min(beside, (h - TOP) * ratio / H));
  }
  canvas.style.width = W * scale / ratio + 'px';
  canvas.style.height = H * scale / ratio + 'px';
}

function touchLayout(on) {
  if (on === touchScreen()) return;
  body.classList.toggle('touch', on);
  fit();
  switched.forEach((fn) => fn());
}

// Lays the page out now and again whenever the window or the pointer changes.
export function layOut() {
  touchLayout(coarse.matches);
  fit();
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);
  // A touch screen found later (a laptop's) switches to the touch layout.
  window.addEventListener('touchstart', () => touchLayout(true), { passive: true });
  coarse.addEventListener?.('change', () => { if (coarse.matches) touchLayout(true); });
  // The keys go to the game: the canvas keeps the focus.
  const focus = () => canvas.focus();
  window.addEventListener('load', focus);
  canvas.addEventListener('mousedown', focus);
}
