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
