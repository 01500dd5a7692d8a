// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The page's script, in index.html and join.html (the site's build bundles
// it with the modules it imports into one plain script written at the end of
// their body, so that it runs as soon as the page's elements are there): lays
// the page out, wires its controls and starts the game, or on a second
// player's page joins the host's. Each concern has a module of its own:
//   message.js     the line of text under the field
//   game.js        the game's emscripten module, and what the game tells the page
//   layout.js      the field's size, the desktop and touch layouts
//   touch.js       the on-screen controls
//   pad.js         gamepads
//   fullscreen.js  full screen: the Full screen controls, the browser's own
//   restart.js     starting again once the game is over
//   update.js      the kept site (service worker) and newer builds
//   peer.js        a second player on another device: host.js, guest.js,
//                  wire.js (what crosses), link.js (the link)
//   bridge.js      window.Module: what the page and the game's side say to each other
import { fetchGame, start } from './game.js';
import { fullScreenControl } from './fullscreen.js';
import { layOut } from './layout.js';
import { gamepads } from './pad.js';
import { joinGame } from './guest.js';
import { hostInvitations } from './host.js';
import { joinSecret } from './peer.js';
import { offerRestart } from './restart.js';
import { touchControls } from './touch.js';
import { startKept } from './update.js';

// The game first (its code, images and script): the rest is done while
// they arrive. A second player's page shows the host's game and runs none.
const secret = joinSecret();
if (!secret) {
  fetchGame();
  startKept(start);
}
layOut();
touchControls();
gamepads();
fullScreenControl();
offerRestart();
if (secret) joinGame(secret);
else hostInvitations();
