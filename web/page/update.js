// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The kept site (sw.js keeps it for offline play). A page never waits on the
// network before its game starts:
// - on a first visit the game starts at once and the site is kept once it
//   runs (registering the worker earlier would slow the first frame);
// - a page loaded from a kept site starts its game at once, unless a newer
//   build was kept whole on an earlier visit: then that one takes over and
//   the page loads again from it before the older build's game has run, so
//   a page never mixes two builds;
// - once the game runs, the page asks the server for a newer build beside
//   it; one that its worker keeps whole runs from the next visit (a game
//   that has ended starts again from it).
import { fetched, onRunning } from './game.js';

const workers = () => navigator.serviceWorker;

// A newer build, kept whole: its worker waits for the old one's pages to go.
const kept = (registration) => registration?.waiting?.state === 'installed' ? registration.waiting : null;

// Chromium lets a newer worker take over at once only if the old one is
// answering nothing at that moment; otherwise it waits for the old one to
// idle out, which can take half a minute. So the page asks once its own
// requests are done and the browser's that follow its load (the icon, the
// manifest) have had their turn.
const SETTLE_MS = 250;

function takeOver(worker) {
  workers().addEventListener('controllerchange', () => location.reload());
  const loaded = new Promise((resolve) => (document.readyState === 'complete' ? resolve() : addEventListener('load', resolve)));
  Promise.all([fetched, loaded])
    .then(() => new Promise((resolve) => requestIdleCallback(resolve, { timeout: SETTLE_MS })))
    .then(() => new Promise((resolve) => setTimeout(resolve, SETTLE_MS)))
    .then(() => worker.postMessage('take over'));
}

// Asks for a newer build once the game runs: it is kept whole in the
// background and waits for the next visit. A server that does not answer
// keeps nothing from starting.
function lookForNewer() {
  onRunning(() => setTimeout(() => {
    workers().getRegistration()
      .then((registration) => registration && registration.update())
      .catch(() => {});
  }, 0));
}

// Starts the game (start(go)) from the build this page belongs to. On a
// kept site the game's script loads at once, while the page asks whether a
// newer build waits; the game runs only if none does.
export function startKept(start) {
  if (!('serviceWorker' in navigator)) {
    start();
  } else if (!workers().controller) {
    onRunning(() => setTimeout(() => {
      workers().register('sw.js').catch((e) => console.log('No offline copy: ' + e));
    }, 0));
    start();
  } else {
    const newer = workers().getRegistration().catch(() => null).then(kept);
    start(newer.then((worker) => !worker));
    newer.then((worker) => {
      if (worker) takeOver(worker);
      else lookForNewer();
    });
  }
}
