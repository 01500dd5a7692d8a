// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The site's service worker: on the first visit it keeps every file of the
// site in one cache, then answers the page from there, so the game starts at
// once on every later visit, whatever the network does, and plays with the
// network off. The site's build (site.cmake) writes in the list of files and
// a digest of them: a newer build's worker, found by the browser or by the
// page beside the game, fills a cache of its own, whole, while the old one
// still serves, then waits. The next page that loads takes it over before
// its game starts (web/page/update.js) and loads again from it; the newer
// worker then deletes the old cache. So no page ever mixes the files of two
// builds, and a kept game is never more than one visit behind. Everything is
// relative to the worker's own folder: the site works from any folder of a
// server.
'use strict';
const BUILD = '@BUILD@';
const FILES = [
  @FILES@
];
// Two copies of the site on one server, in two folders, keep two caches.
const PREFIX = 'rebondo ' + self.registration.scope + ' ';
const CACHE = PREFIX + BUILD;

self.addEventListener('install', (event) => {
  // Straight from the server, past the browser's HTTP cache: all of one
  // build, or nothing (a worker that cannot keep every file is dropped).
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' }))))
    .catch((e) => caches.delete(CACHE).then(() => { throw e; })));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((key) => key.startsWith(PREFIX) && key !== CACHE)
                                    .map((key) => caches.delete(key))))
    .then(() => self.clients.claim()));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
});

// The site's files from the cache (any query ignored); anything else, or a
// file missing from the cache, from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(self.registration.scope)) return;
  // (caches.match with the cache's name, unlike caches.open, never makes
  // again a cache that a newer build's worker has just deleted)
  const kept = (what) => caches.match(what, { cacheName: CACHE, ignoreSearch: true });
  event.respondWith((async () =>
    (await kept(request)) || (request.mode === 'navigate' && await kept('./')) || fetch(request))());
});
