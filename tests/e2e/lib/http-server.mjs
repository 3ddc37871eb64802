// Pages of another origin, served on 127.0.0.1 only.

import { createServer } from 'node:http';

/**
 * Serves `pages` ({ path: html, or { type, body } for other files }) on a free port of 127.0.0.1;
 * `cleanup` closes it. Every path asked for is added to `requests` when given.
 */
export async function servePages(pages, cleanup, requests = []) {
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://127.0.0.1').pathname;
    requests.push(path);
    const page = pages[path];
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
