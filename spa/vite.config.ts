import { fileURLToPath } from 'node:url';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

// The Latin Inter weights that the first frame waits for (lib/fonts.ts).
const FIRST_SCREEN_FONT = /^assets\/inter-latin-(?:400|500|600|700)-normal-[0-9a-f]+\.woff2$/;

/**
 * Asks for the fonts that the first frame waits for with the page itself: otherwise they are
 * requested only once the script has run and the styles apply.
 */
function preloadFirstScreenFonts(): Plugin {
  return {
    name: 'quorble-preload-first-screen-fonts',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(_html, context) {
        return Object.keys(context.bundle ?? {})
          .filter((file) => FIRST_SCREEN_FONT.test(file))
          .sort()
          .map((file) => ({
            tag: 'link',
            attrs: { rel: 'preload', as: 'font', type: 'font/woff2', href: `/${file}`, crossorigin: '' },
            injectTo: 'head' as const,
          }));
      },
    },
  };
}

export default defineConfig({
  // The host serves every client address (e.g. /local-chat/abc) with the same index.html,
  // so asset URLs must be rooted at the origin; a relative base would break on deep routes.
  base: '/',
  // JSX goes through Vite's own transformer; no React plugin is needed for a production build.
  oxc: { jsx: { runtime: 'automatic' } },
  // `@/model/chat/chat` is spa/model/chat/chat.ts (tsconfig.json names the same root).
  resolve: { alias: [{ find: /^@\//, replacement: fileURLToPath(new URL('./', import.meta.url)) }] },
  plugins: [preloadFirstScreenFonts()],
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
    // A loaded two-core machine runs the heavier tests several times slower than a desk does; a
    // test that hangs still fails, only later.
    testTimeout: 20_000,
  },
});
