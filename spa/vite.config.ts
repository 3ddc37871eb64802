import { defineConfig } from 'vitest/config';

export default defineConfig({
  // The host serves every client address (e.g. /local-chat/abc) with the same index.html,
  // so asset URLs must be rooted at the origin; a relative base would break on deep routes.
  base: '/',
  // JSX goes through Vite's own transformer; no React plugin is needed for a production build.
  oxc: { jsx: { runtime: 'automatic' } },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // dist/.vite/manifest.json: the chunk graph, read by bench/web-bundle.mjs.
    manifest: true,
    rolldownOptions: {
      output: {
        // Names stay Vite's ("assets/index-<hash>.js"); the hash is hex and route chunk names lose
        // "(", ")", "[", "]" and "+", so every emitted path is plain [A-Za-z0-9_.-] for the host's
        // asset packer.
        hashCharacters: 'hex',
        sanitizeFileName: (name) => name.replace(/[^\w./-]/g, '_'),
      },
      onLog(level, log, handler) {
        // react-router marks its modules "use client" for server-component bundlers; meaningless here.
        if (log.code === 'MODULE_LEVEL_DIRECTIVE') return;
        handler(level, log);
      },
    },
  },
  server: { host: '127.0.0.1' },
  preview: { host: '127.0.0.1' },
  test: {
    include: ['**/*.test.{ts,tsx}'],
    exclude: ['node_modules/**', 'dist/**'],
    setupFiles: ['./test/setup.ts'],
  },
});
