// The offline copy of the page: every file of one build, kept in a cache named after the build.
// A build's files are checked against their digests as they are stored, so that a copy is
// complete and of one build or not kept at all; the worker of a newer build takes over only
// when a page lets it (page.js), and then the older copy is dropped whole.
'use strict';
const BUILD = {{{ BUILD }}};
const PREFIX = 'pinyin-pets-';
const CACHE = PREFIX + BUILD.id;
const SCOPE = new URL('./', location.href).pathname;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

async function storeBuild() {
  const cache = await caches.open(CACHE);
  try {
    for (const f of BUILD.files) {
      // Asked again of the server, which answers "unchanged" for what the page just loaded.
      const response = await fetch(f.url, { cache: 'no-cache' });
      if (!response.ok) throw new Error(`${f.url}: ${response.status}`);
      const body = await response.arrayBuffer();
      const digest = hex(await crypto.subtle.digest('SHA-256', body));
      if (digest !== f.sha256) throw new Error(`${f.url} is not of this build`);
      const headers = { 'Content-Type': f.type };
      await cache.put(new Request(f.url), new Response(body, { headers }));
      if (f.url === 'index.html') await cache.put(new Request('./'), new Response(body, { headers }));
    }
  } catch (e) {
    await caches.delete(CACHE);
    throw e;
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil(storeBuild());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    }
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    // The page under either of its addresses and with any options (they are in the query).
    const path = new URL(request.url).pathname;
    const page = request.mode === 'navigate' && (path === SCOPE || path === SCOPE + 'index.html');
    const hit = page ? await cache.match('index.html', { ignoreSearch: true }) : await cache.match(request);
    return hit || fetch(request);
  })());
});
