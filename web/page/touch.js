// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The on-screen controls of the touch layout. Each names the game's key it
// presses (data-key, a name of game.js's keys); Quit presses the menu's
// quit key in the menu and the end key in play. A touch is one press of the
// control's key and, when that finger lifts, one release: held, a paddle
// moves once, as with a held key. Each finger keeps its own key, so two
// players can share a screen.
import { keys, pressKey, screen } from './game.js';

const held = new Map();  // pointer id -> { sym, control }
const quit = document.getElementById('quit');

const keyOf = (control) =>
  (control === quit ? keys[screen() === 'play' ? 'endGame' : 'quit'] : keys[control.dataset.key]);

function press(control, e) {
  e.preventDefault();
  if (screen() === 'ended' || held.has(e.pointerId)) return;
  try {
    control.setPointerCapture(e.pointerId);  // the release comes here, wherever the finger lifts
  } catch {}                                 // (a pointer the browser no longer knows)
  const sym = keyOf(control);
  held.set(e.pointerId, { sym, control });
  control.classList.add('down');
  pressKey(sym, true);
}

function release(e) {
  const h = held.get(e.pointerId);
  if (!h) return;
  held.delete(e.pointerId);
  pressKey(h.sym, false);
  h.control.classList.remove('down');
}

export function touchControls() {
  for (const control of document.querySelectorAll('[data-key], #quit')) {
    control.addEventListener('pointerdown', (e) => press(control, e));
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) control.addEventListener(type, release);
    // Pressed from the keyboard or by assistive technology: a press and a release.
    control.addEventListener('click', (e) => {
      if (e.detail !== 0) return;
      const sym = keyOf(control);
      pressKey(sym, true);
      pressKey(sym, false);
    });
  }
  document.getElementById('stage').addEventListener('contextmenu', (e) => e.preventDefault());
}
