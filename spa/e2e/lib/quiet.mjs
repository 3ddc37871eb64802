/**
 * Resolves once the page has had no request in flight for half a second. Event streams stay open
 * for the page's life, so they do not count (the browser's own "network idle" never comes once
 * the signed-in user's event stream is connected).
 */
export function trackQuiet(page) {
  const pending = new Set();
  const isStream = (request) => (request.headers().accept ?? '').includes('text/event-stream');
  page.on('request', (request) => !isStream(request) && pending.add(request));
  page.on('requestfinished', (request) => pending.delete(request));
  page.on('requestfailed', (request) => pending.delete(request));
  return async (quietMs = 500, limitMs = 10_000) => {
    const limit = Date.now() + limitMs;
    let quietSince = Date.now();
    while (Date.now() < limit) {
      if (pending.size > 0) quietSince = Date.now();
      else if (Date.now() - quietSince >= quietMs) return;
      await page.waitForTimeout(50);
    }
    throw new Error(`requests still in flight: ${[...pending].map((r) => r.url()).join(', ')}`);
  };
}
