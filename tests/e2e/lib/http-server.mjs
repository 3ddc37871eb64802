// Pages of another origin, served on 127.0.0.1 only.

import { createServer } from 'node:http';

/**
 * Serves `pages` on a free port of 127.0.0.1; `cleanup` closes it. Each path maps to its HTML, to
 * `{ type, body }` for other files, to `{ redirect: address }` (a 302 there), or to a function of the
 * port giving one of these. Every path asked for is added to `requests` when given.
 */
export async function servePages(pages, cleanup, requests = []) {
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://127.0.0.1').pathname;
    requests.push(path);
    let page = pages[path];
    if (typeof page === 'function') page = page(server.address().port);
    if (page?.redirect !== undefined) {
      response.writeHead(302, { location: page.redirect, 'cache-control': 'no-store' });
      response.end();
      return;
    }
    const { type, body } = typeof page === 'object' ? page : { type: 'text/html; charset=utf-8', body: page };
    response.writeHead(body === undefined ? 404 : 200, { 'content-type': type });
    response.end(body ?? 'not found');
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
