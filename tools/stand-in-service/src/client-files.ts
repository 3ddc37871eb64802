/** Serves a built web client; every address that is not a file gets the client page. */
import { readFile, stat } from 'node:fs/promises';
import { extname, resolve, sep } from 'node:path';
import type { Context } from 'hono';

const MEDIA_TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.json': 'application/json', '.svg': 'image/svg+xml', '.png': 'image/png',
  '.jpg': 'image/jpeg', '.webp': 'image/webp', '.ico': 'image/x-icon', '.woff2': 'font/woff2', '.woff': 'font/woff',
  '.ttf': 'font/ttf', '.mp3': 'audio/mpeg', '.wav': 'audio/wav', '.txt': 'text/plain; charset=utf-8', '.map': 'application/json',
};

async function isFile(path: string): Promise<boolean> {
  try {
    return (await stat(path)).isFile();
  } catch {
    return false;
  }
}

export function clientFiles(dir: string) {
  const root = resolve(dir);
  return async (c: Context) => {
    let wanted: string;
    try {
      wanted = decodeURIComponent(c.req.path);
    } catch {
      wanted = '/';
    }
    let file = resolve(root, '.' + wanted);
    // Anything that would leave the client directory is treated like an unknown address.
    const inside = file.startsWith(root + sep);
    const found = inside && (await isFile(file));
    if (!found) file = resolve(root, 'index.html');
    const body = await readFile(file);
    // Files under assets/ carry a content hash in their names; everything else may change under its name.
    const hashed = found && wanted.startsWith('/assets/');
    return c.body(body, 200, {
      'Content-Type': MEDIA_TYPES[extname(file)] ?? 'application/octet-stream',
      'Cache-Control': hashed ? 'public, max-age=31536000, immutable' : 'no-cache',
    });
  };
}
