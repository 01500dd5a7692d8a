// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// The site's service worker: on the first visit it keeps every file of the
// site in one cache, then answers the page from there, so the game loads and
// plays with the network off. The site's build (site.cmake) writes in the
// list of files and a digest of them: a new build's worker fills a cache of
// its own, whole, while the old one still serves; it takes over only when
// the page asks (index.html does so before it starts the game) or when no
// page of the old build is open, and then deletes the old cache. So no page
// ever mixes the files of two builds. Everything is relative to the worker's own
// folder: the site works from any folder of a server.
'use strict';
const BUILD = '@BUILD@';
const FILES = [
  @FILES@
];
// Two copies of the site on one server, in two folders, keep two caches.
const PREFIX = 'rebondo ' + self.registration.scope + ' ';
const CACHE = PREFIX + BUILD;

self.addEventListener('install', (event) => {
  // Straight from the server, past the browser's HTTP cache: all of one build.
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' })))));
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
  event.respondWith(caches.open(CACHE).then(async (cache) =>
    (await cache.match(request, { ignoreSearch: true })) ||
    (request.mode === 'navigate' && await cache.match('./')) ||
    fetch(request)));
});
