// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// Gamepads, through the browser's Gamepad API: each pad's buttons and sticks
// press and release the game's keys, as the keyboard does. The game's side
// reads them once per frame, before the game reads its input, and not while
// the page is hidden (bridge.js's readPads, set only while a pad is
// connected: with none, pads cost nothing). A second player's page, where
// no game runs, reads them at each display frame as a match's (game.js).
//
// The mapping is platform/pad_map.tsv's, in the standard layout's numbers.
// In the match the first pad pressed takes the left paddle, the next
// different one the right; a pad that is the only one also moves the right
// paddle with its right stick. A stick presses at half-way and
// releases within a quarter. A pad that goes away releases what it held.
// On a second player's page the left paddle is the host's: the first pad
// pressed there takes the right one. (Once the game is over, a button
// starts it again: restart.js.)
import { readPads as padReader } from './bridge.js';
import { keys, playedElsewhere, pressKey } from './game.js';

const PRESS_AT = 0.5, RELEASE_BELOW = 0.25;

// PAD_MAP, written in by the site's build from platform/pad_map.tsv
// (web/site.cmake, esbuild's --define): CONTROLS, each a button or one way
// of an axis ({ name, button } or { name, axis, direction }, direction -1
// up); MAPPING, what each control does on each screen: a key's name
// (game.js's keys), 'own…' for the paddle of the pad's seat, 'alone…' for
// the right paddle when the pad is the only one.
/* global PAD_MAP */
const { controls: CONTROLS, mapping: MAPPING } = PAD_MAP;
const SEAT_KEYS = [{ Up: 'leftUp', Down: 'leftDown' }, { Up: 'rightUp', Down: 'rightDown' }];

const pads = new Map();    // the gamepad's index -> { pressed: {control: true}, held: {control: sym} }
const seats = [null, null];  // the indices of the pads on the left and right paddles
const holders = new Map(); // key symbol -> how many controls hold it down

function keyOf(screen, control, index) {
  const name = MAPPING[screen][control];
  if (!name) return null;
  if (name.startsWith('own')) {
    const seat = seats.indexOf(index);
    return seat < 0 ? null : keys[SEAT_KEYS[seat][name.slice(3)]];
  }
  if (name.startsWith('alone')) return pads.size === 1 ? keys['right' + name.slice(5)] : null;
  return keys[name];
}

// A key held by another control already is released and pressed again, so
// that the game sees a press, as it does from a second keyboard.
function hold(sym) {
  const n = holders.get(sym) || 0;
  if (n > 0) pressKey(sym, false);
  holders.set(sym, n + 1);
  pressKey(sym, true);
}

function letGo(sym) {
  const n = holders.get(sym) - 1;
  if (n > 0) {
    holders.set(sym, n);
    return;
  }
  holders.delete(sym);
  pressKey(sym, false);
}

function press(pad, index, control, screen) {
  if (pad.pressed[control]) return;
  pad.pressed[control] = true;
  // A lone pad's second player (the right stick) takes no seat.
  if (screen === 'match' && !(MAPPING.match[control] || '').startsWith('alone') && !seats.includes(index)) {
    const free = seats.indexOf(null, playedElsewhere() ? 1 : 0);
    if (free >= 0) seats[free] = index;
  }
  const sym = keyOf(screen, control, index);
  if (sym == null) return;
  pad.held[control] = sym;
  hold(sym);
}

function release(pad, control) {
  if (!pad.pressed[control]) return;
  delete pad.pressed[control];
  const sym = pad.held[control];
  delete pad.held[control];
  if (sym != null) letGo(sym);
}

// Releases first, so that a stick thrown from one side to the other lets go
// of one key before it presses the other.
function setAll(pad, index, screen, on) {
  for (const control in on) if (!on[control]) release(pad, control);
  for (const control in on) if (on[control]) press(pad, index, control, screen);
}

// A button: on while pressed. One way of an axis: on past half-way, held
// until back within a quarter.
function readPad(gamepad, screen) {
  const pad = pads.get(gamepad.index);
  const on = {};
  for (const c of CONTROLS) {
    if (c.button !== undefined) {
      on[c.name] = !!gamepad.buttons[c.button] && gamepad.buttons[c.button].pressed;
    } else {
      const way = c.direction * (gamepad.axes[c.axis] || 0);
      on[c.name] = pad.pressed[c.name] ? way >= RELEASE_BELOW : way >= PRESS_AT;
    }
  }
  setAll(pad, gamepad.index, screen, on);
}

// Called by the game's side once per frame while a pad is connected.
function readPads(screen) {
  for (const gamepad of navigator.getGamepads()) {
    if (!gamepad || !gamepad.connected) continue;
    if (!pads.has(gamepad.index)) add(gamepad.index);
    readPad(gamepad, screen);
  }
}

function add(index) {
  if (!pads.has(index)) pads.set(index, { pressed: {}, held: {} });
  padReader(readPads);
}

// A pad that goes away releases its keys at once and frees its seat.
function remove(index) {
  const pad = pads.get(index);
  if (!pad) return;
  for (const control of Object.keys(pad.pressed)) release(pad, control);
  pads.delete(index);
  const seat = seats.indexOf(index);
  if (seat >= 0) seats[seat] = null;
  if (pads.size === 0) padReader(null);
}

export function gamepads() {
  if (!navigator.getGamepads) return;
  window.addEventListener('gamepadconnected', (e) => add(e.gamepad.index));
  window.addEventListener('gamepaddisconnected', (e) => remove(e.gamepad.index));
}
