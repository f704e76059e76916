// Gyrel's service worker: keeps the page, the game and its data so a second
// visit starts without the network. A new build (a new BUILD below, written
// by scripts/web) replaces the kept copy on the next visit.
'use strict';
const BUILD = 'dev';
const CACHE = 'gyrel-' + BUILD;
const FILES = ['./', 'index.html', 'gyrel.js', 'gyrel.wasm', 'gyrel.data', 'manifest.webmanifest',
               'icons/icon-192.png', 'icons/icon-512.png', 'privacy_policy.htm'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('gyrel-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The kept copy first (the game's files change only with a build), else the network.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET' || new URL(event.request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then((c) =>
    c.match(event.request, { ignoreSearch: true }).then((hit) => hit || fetch(event.request))));
});
