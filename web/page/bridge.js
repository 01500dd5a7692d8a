// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// What the page and the game's side say to each other: window.Module, the
// emscripten module that runs rebondo.js, is written here and nowhere else
// on the page. The game's side is web/library_rebondo.js (SDL's browser
// driver) and web/tell_page.cpp (what the game's header knows).
//
// The game's side calls, where the page has set them (each with one owner):
//   onGameKeys(keys)       once, as the game starts: its key symbols by name
//                          (match, practice, quit, leftUp, leftDown, rightUp,
//                          rightDown, endGame)                       game.js
//   onScreen(name)         a frame shows another screen: menu or play game.js
//   onShow(pixels, x, y, w, h)  the canvas shows that rectangle of pixels
//                          (an ImageData of the whole screen)         host.js
//   onFrame(n)             each frame, as the screen flips            host.js
//   readPads(screen)       once a frame, before the game's first input of
//                          it, while the page shows; screen: menu, match or
//                          practice. Set only while a pad is connected pad.js
//   onExit, onAbort, print, printErr, instantiateWasm, preRun,
//   onRuntimeInitialized   emscripten's own                           game.js
// The tests' hooks (window.rebondoTestHooks, set before the page's script
// runs) are called beside the page's own:
//   onFlip(n)              each frame, after onFrame
//   onGameKey(sym, down)   each key the game takes
//   onScreen(name)         as above
// The page calls, once the game's side has set them (library_rebondo.js, as
// the runtime starts):
//   gameKey(sym, down)     a key into the game's input queue, as the
//                          keyboard's go: gameKey() here
//   pace()                 what the game's pauses cost (the benchmark)
const tests = window.rebondoTestHooks || {};
const Module = window.Module = {};

// Sets the game's side's hook `name` to fn; null takes it away.
function hook(name, fn) {
  if (fn) Module[name] = fn;
  else delete Module[name];
}

// emscripten's own settings (game.js), with the canvas.
export function runWith(settings) {
  Object.assign(Module, settings);
}

export const onGameKeys = (fn) => hook('onGameKeys', fn);

export function onScreen(fn) {
  hook('onScreen', (name) => {
    fn(name);
    tests.onScreen?.(name);
  });
}

export const onShow = (fn) => hook('onShow', fn);

export function onFrame(fn) {
  hook('onFrame', (n) => {
    fn(n);
    tests.onFlip?.(n);
  });
}
if (tests.onFlip) onFrame(() => {});
if (tests.onGameKey) hook('onGameKey', tests.onGameKey);

export const readPads = (fn) => hook('readPads', fn);

// Presses or releases a key of the game, as the keyboard does; nothing
// before the game's runtime is up.
export function gameKey(sym, down) {
  Module.gameKey?.(sym, down);
}

// Reads the pads now, as the game's side does once a frame: for a page
// where no game runs (a second player's), at each of its display frames.
export function padsNow(screen) {
  if (!document.hidden) Module.readPads?.(screen);
}
