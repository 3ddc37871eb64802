// Pages of another origin, served on 127.0.0.1 only.

import { createServer } from 'node:http';

/** Serves `pages` ({ path: html }) on a free port of 127.0.0.1; `cleanup` closes it. */
export async function servePages(pages, cleanup) {
  const server = createServer((request, response) => {
    const body = pages[new URL(request.url, 'http://127.0.0.1').pathname];
    response.writeHead(body === undefined ? 404 : 200, { 'content-type': 'text/html; charset=utf-8' });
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
