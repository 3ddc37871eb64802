/**
 * Pages under e2e/fixtures that show one part of the client on its own (for example rendered
 * messages), built with the client's Vite settings and served from a loopback port.
 */
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, sep } from 'node:path';
import { spaRoot, viteBuild } from './build.mjs';

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2', '.woff': 'font/woff', '.svg': 'image/svg+xml' };

/** Builds `e2e/fixtures/<name>/index.html` and serves the build; the page is at `url`. */
export async function serveFixturePage(name) {
  const outDir = mkdtempSync(join(tmpdir(), `quorble-fixture-${name}-`));
  const requests = [];
  let server;
  try {
    await viteBuild({
      root: spaRoot,
      configFile: join(spaRoot, 'vite.config.ts'),
      logLevel: 'error',
      build: { outDir, emptyOutDir: true, rolldownOptions: { input: join(spaRoot, 'e2e/fixtures', name, 'index.html') } },
    });
    server = createServer((req, res) => {
      const path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
      requests.push(path);
      const file = normalize(join(outDir, path));
      let body;
      try {
        if (!file.startsWith(outDir + sep)) throw new Error('outside the build');
        body = readFileSync(file);
      } catch {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' }).end(body);
    });
    await new Promise((resolve, reject) => server.once('error', reject).listen(0, '127.0.0.1', resolve));
  } catch (error) {
    server?.close();
    rmSync(outDir, { recursive: true, force: true });
    throw error;
  }
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    origin,
    url: `${origin}/e2e/fixtures/${name}/index.html`,
    /** Every path requested so far. */
    requests,
    async stop() {
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
      rmSync(outDir, { recursive: true, force: true });
    },
  };
}
