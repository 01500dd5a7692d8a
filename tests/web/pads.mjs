// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// Gamepads for the browser tests (test_pad.mjs, test_peer.mjs): the browser
// has no other way to present one here.
// The standard layout's numbers.
export const A = 0, X = 2, BACK = 8, START = 9, UP = 12, DOWN = 13;
export const LEFT_Y = 1, RIGHT_Y = 3;

// Runs in the page before its scripts: navigator.getGamepads answers with
// the test's pads, which the plan connects, moves and disconnects by name
// (replay.mjs hands over the names that are no key's): "pad0.connect",
// "pad0.b9=1" (button 9 pressed), "pad0.a1=-0.6" (axis 1), "pad0.disconnect".
export function padStub() {
  const pads = [null, null, null, null];
  const make = (index) => ({
    index, id: `Test pad ${index} (STANDARD GAMEPAD)`, connected: true, mapping: 'standard', timestamp: 0,
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
    axes: [0, 0, 0, 0],
  });
  navigator.getGamepads = () => pads.slice();
  const fire = (type, gamepad) => {
    const e = new Event(type);
    Object.defineProperty(e, 'gamepad', { value: gamepad });
    window.dispatchEvent(e);
  };
  window.rebondoTestAct = (name) => {
    const m = /^pad(\d)\.(?:(connect|disconnect)|b(\d+)=([\d.]+)|a(\d)=(-?[\d.]+))$/.exec(name);
    if (!m) return false;
    const i = Number(m[1]);
    if (m[2] === 'connect') {
      pads[i] = make(i);
      fire('gamepadconnected', pads[i]);
    } else if (m[2] === 'disconnect') {
      const gone = pads[i];
      gone.connected = false;
      pads[i] = null;
      fire('gamepaddisconnected', gone);
    } else if (m[3] !== undefined) {
      const button = pads[i].buttons[Number(m[3])];
      button.value = Number(m[4]);
      button.pressed = button.touched = button.value > 0;
    } else {
      pads[i].axes[Number(m[5])] = Number(m[6]);
    }
    return true;
  };
}

