// Pages of another origin, served on 127.0.0.1 only.

import { createServer } from 'node:http';

/**
 * Serves `pages` on a free port of 127.0.0.1; `cleanup` closes it. Each path maps to its HTML, or to
 * `{ redirect: address }` (a 302 there), or to a function of the port giving either.
 */
export async function servePages(pages, cleanup) {
  const server = createServer((request, response) => {
    let page = pages[new URL(request.url, 'http://127.0.0.1').pathname];
    if (typeof page === 'function') page = page(server.address().port);
    if (page?.redirect !== undefined) {
      response.writeHead(302, { location: page.redirect, 'cache-control': 'no-store' });
      response.end();
      return;
    }
    response.writeHead(page === undefined ? 404 : 200, { 'content-type': 'text/html; charset=utf-8' });
    response.end(page ?? 'not found');
  });
  await new Promise((resolve, reject) => server.listen(0, '127.0.0.1', resolve).once('error', reject));
  cleanup.add(
    () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  );
  return `http://127.0.0.1:${server.address().port}`;
}
