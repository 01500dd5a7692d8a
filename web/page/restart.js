// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// Once the game is over, a key, a click or a tap loads the page again. A
// pointer starts it again when it is released after a press that began
// once the game was over, whatever the pointer (mouse, pen or finger): the
// press that ended the game (Quit, held by the same finger or mouse button)
// never also starts it again. A press on a button is that button's own. A
// gamepad's button does as a key, once the buttons that were down at the
// end have been let go (the Back that ended the game does not also start
// it again): the pads are then read at the display's frames. A second
// player's page (the game elsewhere) is not started again.
import { onScreen, playedElsewhere } from './game.js';
import { onTouchLayout, touchScreen } from './layout.js';
import { say, said } from './message.js';

let ending = null;  // the line that says how the game ended, once it has
const fresh = new Set();  // pointers pressed since the end

const again = () => (touchScreen() ? 'Tap to start again.' : 'Press a key or click to start again.');

// The ending line, with the game's error line above it if there was one.
function tell(error) {
  const before = error ? said().text + '\n' : '';
  say(before + ending + ' ' + again(), error);
}

function restart(e) {
  if (e.repeat || e.target.closest?.('button')) return;
  if (e.type === 'pointerdown') fresh.add(e.pointerId);
  else if (e.type === 'keydown' || fresh.has(e.pointerId)) location.reload();
}

const connected = () => [...(navigator.getGamepads?.() || [])].filter((gamepad) => gamepad && gamepad.connected);

function watchPads() {
  const down = new Set();  // "index button", held since the end
  let first = true;
  const look = () => {
    const pads = connected();
    if (!pads.length) return;
    for (const gamepad of pads) {
      gamepad.buttons.forEach((button, n) => {
        const name = gamepad.index + ' ' + n;
        if (!button.pressed) down.delete(name);
        else if (first) down.add(name);
        else if (!down.has(name)) location.reload();
      });
    }
    first = false;
    requestAnimationFrame(look);
  };
  look();
}

export function offerRestart() {
  onScreen((name, text) => {
    if (name !== 'ended' || playedElsewhere()) return;
    ending = text;
    tell(said().error);
    for (const type of ['keydown', 'pointerdown', 'pointerup']) window.addEventListener(type, restart);
    watchPads();
  });
  // The touch layout asks for a tap, the desktop's for a key or a click.
  onTouchLayout(() => {
    if (!ending) return;
    const { text, error } = said();
    say(text.replace(/ (Press a key or click|Tap) to start again\.$/, ' ' + again()), error);
  });
}
