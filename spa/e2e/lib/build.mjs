/** Builds the web client for a given service origin into a fresh directory, without type checking. */
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

export const spaRoot = resolve(import.meta.dirname, '../..');

/** Vite's build, from the client's own installation. */
export async function viteBuild(config) {
  const { build } = await import('vite');
  return build(config);
}

export async function buildClient(serviceOrigin, { outDir = mkdtempSync(join(tmpdir(), 'quorble-e2e-client-')) } = {}) {
  // Vite reads VITE_* settings from the environment of the process that builds.
  process.env.VITE_QUORBLE_SERVICE_ORIGIN = serviceOrigin;
  await viteBuild({
    root: spaRoot,
    configFile: join(spaRoot, 'vite.config.ts'),
    logLevel: 'error',
    build: { outDir, emptyOutDir: true },
  });
  return outDir;
}
