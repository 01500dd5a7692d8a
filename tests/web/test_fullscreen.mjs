// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// Full screen in a desktop browser: the Full screen button beside the keys
// table, and the browser's own full screen (F11, a window as large as the
// screen), each show the field alone at the largest whole scale that fits,
// centred on black; the button again, or Esc, goes back to the page.
//   node test_fullscreen.mjs SITE_DIR
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { sharedBrowser } from './fixture.mjs';

const siteDir = process.argv[2];
if (!siteDir) {
  console.error('usage: node test_fullscreen.mjs SITE_DIR');
  process.exit(2);
}
const SCREEN = { width: 1280, height: 1024 };
const VIEWPORT = { width: 1280, height: 1024, deviceScaleFactor: 1 };

const browser = sharedBrowser(siteDir);

// The page with a screen of the given size (the window's own, or larger).
async function openOn(screen) {
  const page = await browser.open({ viewport: VIEWPORT });
  const cdp = await page.target().createCDPSession();
  await cdp.send('Emulation.setDeviceMetricsOverride', {
    ...VIEWPORT, mobile: false, screenWidth: screen.width, screenHeight: screen.height });
  await page.evaluate(() => window.dispatchEvent(new Event('resize')));
  return page;
}

// What a player sees of the layout: the canvas's box, the page's colour
// behind it, whether the keys table shows, and whether the page is full screen.
const layout = (page) => page.evaluate(() => {
  const r = document.getElementById('screen').getBoundingClientRect();
  const keys = document.getElementById('keys');
  return {
    field: [r.x, r.y, r.width, r.height],
    background: getComputedStyle(document.body).backgroundColor,
    keys: keys.getClientRects().length > 0,
    element: document.fullscreenElement !== null,
  };
});

const inWindow = { field: [160, 12, 960, 720], background: 'rgb(17, 17, 17)', keys: true, element: false };
const fullField = [0, 32, 1280, 960];  // scale 4, centred on the 1280 x 1024 screen

async function waitFor(page, want) {
  await page.waitForFunction((w) => (document.fullscreenElement !== null) === w,
    { timeout: 5000 }, want.element);
  await page.waitForFunction((f) => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return r.width === f[2] && r.height === f[3];
  }, { timeout: 5000 }, want.field);
  assert.deepEqual(await layout(page), want);
}

test('the Full screen button: the field at scale 4 on black; the button and Esc leave it', async () => {
  const page = await openOn({ width: 1920, height: 1200 });
  try {
    await waitFor(page, inWindow);
    const button = await page.$('aria/Full screen[role="button"]');
    assert.ok(button, 'no Full screen button');
    const box = await button.boundingBox();
    assert.ok(box && box.width > 0, 'the Full screen button is not shown');
    const full = { field: fullField, background: 'rgb(0, 0, 0)', keys: false, element: true };
    await button.click();
    await waitFor(page, full);
    await button.click();
    await waitFor(page, inWindow);
    await button.click();
    await waitFor(page, full);
    await page.keyboard.press('Escape');
    await waitFor(page, inWindow);
  } finally {
    await page.close();
  }
});

test("the browser's own full screen (F11): the same field on black", async () => {
  const page = await openOn(SCREEN);
  try {
    await waitFor(page, { field: fullField, background: 'rgb(0, 0, 0)', keys: false, element: false });
  } finally {
    await page.close();
  }
});
