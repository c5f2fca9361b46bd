// Keeps the page's files, so that a second visit works offline: each file
// is fetched from the network when there is one (the cache then updated),
// and taken from the cache when there is none.
const files = 'flyover-v1';
self.addEventListener('install', (event) => self.skipWaiting());
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));
self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin) return;
  // One copy a file, whatever the query (the page's options).
  const file = url.origin + url.pathname;
  event.respondWith((async () => {
    const cache = await caches.open(files);
    try {
      const response = await fetch(request);
      if (response.ok) await cache.put(file, response.clone());
      return response;
    } catch (error) {
      const kept = await cache.match(file);
      if (kept) return kept;
      throw error;
    }
  })());
});
