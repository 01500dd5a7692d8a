// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// One Chromium and one server for all the tests of a node:test file:
//
//   const browser = sharedBrowser(siteDir);   // at the top of the file
//   test('...', async () => { const page = await browser.open(); ... });
//
// The object is filled in by the file's `before` hook (the browser's
// version is printed there) and stopped by its `after`, however the tests
// end. It is startBrowser()'s own (tools/browser/browser.mjs), whose
// methods keep what they need in their closures.
import assert from 'node:assert/strict';
import { after, before } from 'node:test';

import { chromiumVersion, startBrowser } from '../../tools/browser/browser.mjs';

export function sharedBrowser(siteDir, options = {}) {
  const browser = {};
  before(async () => {
    console.log(`${chromiumVersion()}, node ${process.version}`);
    Object.assign(browser, await startBrowser(siteDir, options));
  });
  after(async () => { await browser.stop?.(); });
  return browser;
}

// Records the keys the host's game takes, each with the frame it came in
// after (window.rebondoTestHooks, web/page/bridge.js), and counts the
// frames: a page's setup, run before the page's own script.
export function recordHost() {
  window.rebondoTest = { keys: [], flips: 0 };
  window.rebondoTestHooks = {
    onFlip: (n) => { window.rebondoTest.flips = n; },
    onGameKey: (sym, down) => window.rebondoTest.keys.push([sym, down, window.rebondoTest.flips]),
  };
}

// The canvas's pixels, as a string to compare.
export const pixels = (page) => page.evaluate(() => {
  const c = document.getElementById('screen');
  const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let s = '';
  for (let i = 0; i < data.length; i += 0x8000) s += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
  return btoa(s);
});

// Waits until the host's picture holds still (the same over a few tenths
// of a second), then until the second page shows the same pixels; `what`
// names the case in a failure.
export async function sameStillPicture(host, guest, what, timeout) {
  const end = Date.now() + timeout;
  let shot = await pixels(host);
  for (;;) {
    await new Promise((r) => setTimeout(r, 300));
    const again = await pixels(host);
    if (again === shot) break;
    shot = again;
    assert.ok(Date.now() < end, `${what}: the host's picture never held still`);
  }
  while ((await pixels(guest)) !== shot) {
    assert.ok(Date.now() < end, `${what}: the second page's canvas differs from the host's`);
    await new Promise((r) => setTimeout(r, 100));
  }
}
