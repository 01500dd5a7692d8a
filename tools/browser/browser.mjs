// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The one driver of the browser version, for its tests (tests/web/) and the
// benchmark (bench/web.mjs): serves the web site on 127.0.0.1 and drives
// Debian's Chromium, headless, through puppeteer-core, whose version
// package-lock.json beside this file pins (tools/setup test installs it into
// node_modules/ here).
//
//   const browser = await startBrowser(siteDir, { folder, base, netns, args });   // server + Chromium
//   const page = await browser.open({ setup: { fn, args }, replace: { 'data/ball.bmp': bytes | null },
//                                     viewport, worker, url });
//   ...
//   const show = await browser.hide(page);          // behind another tab
//   await show();
//   browser.hold(2500);     // the server answers 2.5 s late; Infinity: never
//   await browser.stop();   // always: closes Chromium and the server
//
// `replace` serves other bytes in place of a site file (null: a 404), so a
// test can break an image without copying the site. `setup` (or a list of
// them, run in order) runs in the page before its scripts, and sets window.rebondoTestHooks (see
// web/index.html), such as onFlip, called after each update of the screen.
// `folder` serves the site from that folder of the server instead of its
// root; `viewport` is puppeteer's (a phone's, with touch); the site's service
// worker answers the page only when `worker` is true, so that by default
// every test gets the files as the server has them. `base`, the address of
// a server that already serves the site (tools/play web's), takes the place
// of the driver's own, and `replace` then does nothing; `url` opens that
// address rather than the site's front page (a join link). `netns` runs
// Chromium in that network namespace (a home of tools/nat-net's simulated
// internet), driven over a pipe rather than a local port; `args` adds
// Chromium flags.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';

import puppeteer from 'puppeteer-core';

const CHROMIUM = process.env.REBONDO_CHROMIUM || '/usr/bin/chromium';

// As root Chromium runs only without its sandbox; its shared memory goes to
// /tmp, as a container or chroot may have a small /dev/shm or none; the
// rest keeps it off the network (there is none to reach) and quiet.
const CHROMIUM_FLAGS = [
  '--headless', '--no-sandbox', '--disable-dev-shm-usage', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--disable-default-apps', '--disable-extensions', '--mute-audio',
];

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.bmp': 'image/bmp', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
  '.css': 'text/css', '.json': 'application/json',
};

function serve(siteDir, folder) {
  const replaced = new Map();
  const held = { ms: 0 };  // how long each answer waits; Infinity: none comes
  const answer = (request, response) => {
    let path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname)).slice(1);
    const inside = path.startsWith(folder);
    path = path.slice(folder.length);
    if (path === '' || path.endsWith('/')) path += 'index.html';
    let body = replaced.has(path) ? replaced.get(path) : undefined;
    if (body === undefined && inside && !path.startsWith('..')) {
      try { body = readFileSync(join(siteDir, path)); } catch { body = null; }
    }
    if (body === null || body === undefined) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[extname(path)] || 'application/octet-stream',
                              'Cache-Control': 'no-store' });
    response.end(body);
  };
  const server = createServer((request, response) => {
    if (held.ms === 0) answer(request, response);
    else if (held.ms !== Infinity) setTimeout(answer, held.ms, request, response);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve({ server, replaced, held }));
  });
}

// A program that starts Chromium in network namespace `netns`, in `dir`
// (the profile's folder, removed with it).
function chromiumIn(netns, dir) {
  const quote = (s) => `'${s.replace(/'/g, `'\\''`)}'`;
  const file = join(dir, 'chromium-in-netns');
  writeFileSync(file, `#!/bin/sh\nexec ip netns exec ${quote(netns)} ${quote(CHROMIUM)} "$@"\n`, { mode: 0o755 });
  return file;
}

export async function startBrowser(siteDir, { folder = '', base = null, netns = null, args = [] } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'rebondo-chromium-'));
  const prefix = folder ? `${folder}/` : '';
  const { server, replaced, held } = base ? { server: null, replaced: new Map(), held: { ms: 0 } }
                                         : await serve(siteDir, prefix);
  base ||= `http://127.0.0.1:${server.address().port}/${encodeURI(prefix)}`;
  let chromium = null;
  const stop = async () => {
    if (chromium) {
      const process = chromium.process();
      await chromium.close().catch(() => {});
      // A browser that did not close is killed, by its own process id.
      if (process && process.exitCode === null && process.signalCode === null) process.kill('SIGKILL');
      chromium = null;
    }
    if (server) {
      // Connections the server holds (hold()) are closed with the rest.
      const closed = new Promise((resolve) => server.close(resolve));
      server.closeAllConnections?.();
      await closed;
    }
    rmSync(profile, { recursive: true, force: true });
  };
  try {
    chromium = await puppeteer.launch({
      executablePath: netns ? chromiumIn(netns, profile) : CHROMIUM, pipe: Boolean(netns), headless: true,
      userDataDir: profile, args: [...CHROMIUM_FLAGS, ...args], defaultViewport: { width: 800, height: 700 },
    });
  } catch (e) {
    await stop();
    throw e;
  }
  return {
    base,
    stop,
    pid: chromium.process().pid,  // Chromium's own: the root of its processes
    // Holds each answer of the server ms from now on (a slow connection);
    // Infinity: none comes (a server that never answers); 0: at once again.
    hold(ms) { held.ms = ms; },
    // Hides `page` behind a new tab brought to the front, and returns the
    // function that shows it again: Chromium then reports the page hidden
    // (document.visibilityState), as it does for a minimised window.
    async hide(page) {
      const other = await chromium.newPage();
      await other.bringToFront();
      return async () => {
        await page.bringToFront();
        await other.close();
      };
    },
    // Opens the site in a new tab. setup = { fn, args }, or a list of them,
    // runs in the page before its own scripts (page.evaluateOnNewDocument),
    // to set window.rebondoTestHooks.
    async open({ replace = {}, setup = null, viewport = null, worker = false, url = base } = {}) {
      replaced.clear();
      for (const [path, bytes] of Object.entries(replace)) replaced.set(path, bytes);
      const page = await chromium.newPage();
      await page.setBypassServiceWorker(!worker);
      if (viewport) await page.setViewport(viewport);
      page.console = [];
      page.on('console', (m) => page.console.push({ type: m.type(), text: m.text() }));
      page.on('pageerror', (e) => page.console.push({ type: 'pageerror', text: String(e) }));
      for (const s of [].concat(setup || [])) await page.evaluateOnNewDocument(s.fn, ...(s.args || []));
      await page.goto(url, { waitUntil: 'load' });
      return page;
    },
  };
}

export function chromiumVersion() {
  const r = spawnSync(CHROMIUM, ['--version'], { encoding: 'utf8' });
  return (r.stdout || '').trim();
}
