// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The game as the page sees it: the emscripten module that runs
// rebondo.js (its settings here, handed to bridge.js, which owns
// window.Module), with data/'s images fetched into its file system, and
// what the game's side tells the page (from src/rebondo.h): the key symbols
// its controls press, the screen it shows at each frame (menu or play) and,
// as it exits, that it has ended. On a second player's page the game runs
// on the host's device (playElsewhere): the keys press what crosses to it,
// and the screen is the one the host tells.
import * as bridge from './bridge.js';
import { say } from './message.js';

const canvas = document.getElementById('screen');
// The images in data/, written into the page by the site's build (web/site.cmake).
const IMAGES = canvas.dataset.images.split(' ');

// What the game needs before its first frame, asked for by fetchGame() as
// soon as the host's page's script runs, while the game's own script loads
// (which would ask for them only once it runs): the images, and the game's
// code, compiled as it arrives. An image that cannot be fetched is left
// out, and the game says so. A second player's page runs no game and asks
// for none of it.
let images = [];
let code = null;
// Settles once all of those have arrived (or failed).
export let fetched = null;

// A request that the network dropped (it changed, say, from one Wi-Fi to
// another) is made once more before the page gives up on it.
const fetchAgain = (path) => fetch(path).catch(() => fetch(path));

export function fetchGame() {
  images = IMAGES.map((name) => {
    const path = `data/${name}.bmp`;
    return { path, bytes: fetchAgain(path).then((r) => (r.ok ? r.arrayBuffer() : null)).catch(() => null) };
  });
  code = WebAssembly.compileStreaming(fetch('rebondo.wasm'))
    .catch(() => fetchAgain('rebondo.wasm').then((r) => r.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes)));
  fetched = Promise.allSettled([code, ...images.map((image) => image.bytes)]);
}

// The game's key symbols by name (match, practice, quit, leftUp, leftDown,
// rightUp, rightDown, endGame), once the game has told them.
export const keys = {};

// The screen the game shows: loading, menu, play or ended; the page's
// style follows it (body's data-screen).
let shown = 'loading';
const watchers = [];
export const screen = () => shown;
// fn(name, text) at each change; text says how the game ended.
export const onScreen = (fn) => watchers.push(fn);
function show(name, text) {
  if (name === shown || shown === 'ended') return;
  shown = name;
  document.body.dataset.screen = name;
  watchers.forEach((fn) => fn(name, text));
}

// Presses or releases one of the game's keys, as the keyboard does.
let press = bridge.gameKey;
export function pressKey(sym, down) {
  if (shown !== 'ended') press(sym, down);
}

// Whether the game runs on another device (a second player's page).
let elsewhere = false;
export const playedElsewhere = () => elsewhere;

// A second player's page: no game runs here. The keys by name are those
// given (what crosses to the host for them), pressKey(sym, down) calls
// send(sym, down), the pads are read at each display frame as a match's
// (pad.js), and the screen is the one showRemote() tells.
export function playElsewhere(given, send) {
  elsewhere = true;
  Object.assign(keys, given);
  press = send;
  const read = () => {
    bridge.padsNow('match');
    requestAnimationFrame(read);
  };
  requestAnimationFrame(read);
}

// The screen the game elsewhere shows (loading, menu, play or ended), with
// a line that says how it ended.
export const showRemote = (name, text) => show(name, text);

// Loads the game's script, which compiles the game and runs it once
// `cleared` settles true (update.js: no newer build is to take the page
// over first); false: the page is loaded again, and no game of this build
// runs.
let go = null;
export function start(cleared = Promise.resolve(true)) {
  go = cleared;
  const script = document.createElement('script');
  script.src = 'rebondo.js';
  document.body.appendChild(script);
  // The canvas's drawing surface is made at its first drawing, a few
  // milliseconds: made now, while the code compiles and the script loads,
  // not in the game's first frame. (One transparent pixel, which the
  // game's first frame covers.)
  canvas.getContext('2d').putImageData(new ImageData(1, 1), 0, 0);
}

// Called once the game's runtime is up (the page's own chores wait for it).
const running = [];
export const onRunning = (fn) => running.push(fn);

bridge.runWith({
  canvas,
  // The game's code, as compiled above.
  instantiateWasm(imports, receive) {
    code.then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
      .catch((e) => {
        console.error(`rebondo.wasm: ${e}`);
        show('ended', 'The game has stopped.');
      });
    return {};
  },
  // The images, into the game's files as data/*.bmp.
  preRun: [() => {
    const M = window.Module;
    M.FS.mkdir('/data');
    for (const { path, bytes } of images) {
      M.addRunDependency(path);
      bytes.then((b) => {
        if (b) M.FS.writeFile('/' + path, new Uint8Array(b));
        M.removeRunDependency(path);
      });
    }
    M.addRunDependency('go');
    go.then((yes) => { if (yes) M.removeRunDependency('go'); });
  }],
  onRuntimeInitialized() {
    say('');
    running.forEach((fn) => fn());
  },
  print: (text) => console.log(text),
  // The game's error line: in the console and on the page.
  printErr(text) {
    console.error(text);
    say(text, true);
  },
  onExit: (status) => show('ended', status === 0 ? 'The game has ended.' : 'The game has stopped.'),
  onAbort: () => show('ended', 'The game has stopped.'),
});
bridge.onGameKeys((told) => Object.assign(keys, told));
bridge.onScreen((name) => show(name));
