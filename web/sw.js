// Gyrel's service worker: keeps the page, the game and its data so a second
// visit starts without the network. A new build (a new BUILD below, written
// by scripts/web) replaces the kept copy on the next visit. The site's
// settings (its service addresses) can change without a build: they come
// from the network while there is one, and the copy kept from the last
// answer serves an offline visit.
'use strict';
const BUILD = 'dev';
const CACHE = 'gyrel-' + BUILD;
const FILES = ['./', 'index.html', 'gyrel.js', 'gyrel.wasm', 'gyrel.data', 'manifest.webmanifest',
               'icons/icon-192.png', 'icons/icon-512.png', 'privacy_policy.htm'];
const SETTINGS = 'settings.json';

// (A site without settings still installs: the page then runs on the shipped ones.)
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((c) => c.addAll(FILES).then(() => c.add(SETTINGS).catch(() => {})))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('gyrel-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The site's settings: the network's answer, kept when it is good; without
// a network, the kept copy.
function settings(request) {
  return caches.open(CACHE).then((c) => fetch(request).then(
    (answer) => {
      if (answer.ok) return c.put(SETTINGS, answer.clone()).then(() => answer, () => answer);
      return answer;
    },
    (offline) => c.match(SETTINGS).then((kept) => kept || Promise.reject(offline))));
}

// The game's files: the kept copy first (they change only with a build), else the network.
self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  if (url.href.split('?')[0] === new URL(SETTINGS, self.registration.scope).href) {
    event.respondWith(settings(event.request));
    return;
  }
  event.respondWith(caches.open(CACHE).then((c) =>
    c.match(event.request, { ignoreSearch: true }).then((hit) => hit || fetch(event.request))));
});
