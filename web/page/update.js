// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The site is kept for offline play by its service worker (sw.js). A page
// loaded from a kept site first asks the server for a newer build (no
// answer within UPDATE_MS, as offline: the kept one starts); a newer one
// is kept whole by its own worker, takes over and the page loads again
// from it, so a page never mixes two builds. The check comes before the
// game starts: the browser may not get round to it while the game runs.
import { onRunning } from './game.js';
import { say } from './message.js';

const UPDATE_MS = 3000;

function installed(worker) {
  return new Promise((resolve) => {
    const check = () => {
      if (worker.state === 'installed' || worker.state === 'activated') resolve(true);
      else if (worker.state === 'redundant') resolve(false);
    };
    worker.addEventListener('statechange', check);
    check();
  });
}

function checkUpdate(registration) {
  const newer = () => registration.waiting || registration.installing;
  return registration.update().catch(() => {}).then(() => {
    if (!newer()) return false;
    say('Updating...');
    return installed(newer());
  });
}

// Starts the game (start()) from the build this page belongs to.
export function startKept(start) {
  if (!('serviceWorker' in navigator)) {
    start();
  } else if (!navigator.serviceWorker.controller) {
    // Kept once the game has started, so as not to slow its start.
    onRunning(() => setTimeout(() => {
      navigator.serviceWorker.register('sw.js').catch((e) => console.log('No offline copy: ' + e));
    }, 0));
    start();
  } else {
    const late = new Promise((resolve) => setTimeout(resolve, UPDATE_MS, false));
    navigator.serviceWorker.getRegistration().then((registration) =>
      (registration ? Promise.race([checkUpdate(registration), late]).then((found) => found && registration.waiting) : null))
      .catch(() => null)
      .then((worker) => {
        if (!worker) {
          start();
          return;
        }
        navigator.serviceWorker.addEventListener('controllerchange', () => location.reload());
        worker.postMessage('take over');
      });
  }
}
