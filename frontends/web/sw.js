// The page's service worker: the whole site in one cache named for its version (the
// build writes the version, a digest of every file, and the file list below), so that
// the game plays offline after the first visit, and a new version, once served, is
// cached whole and the old caches are removed.
const VERSION = '@VERSION@';
const CACHE = 'dunaclivo-' + VERSION;
const FILES = /* @FILES@ */ [];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('dunaclivo-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The site's own files from the cache; anything else of the site from the network,
// kept for the next time it is asked for offline.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(async (cache) => {
    const hit = await cache.match(request, { ignoreSearch: true });
    if (hit) return hit;
    const response = await fetch(request);
    if (response.ok && response.type === 'basic') cache.put(request, response.clone());
    return response;
  }));
});
