import type { Plugin, Rolldown } from 'vite';
import { defineConfig } from 'vitest/config';

// The Latin Inter weights that the first frame waits for (lib/fonts.ts).
const FIRST_SCREEN_FONT = /^assets\/inter-latin-(?:400|500|600|700)-normal-[0-9a-f]+\.woff2$/;

/**
 * Asks for the first screen's fonts with the page itself: otherwise they are requested only once
 * the script has run and the styles are applied, and the first frame waits for them.
 */
// Every screen is drawn inside the root layout: its modules are needed whatever the address.
const ROOT_LAYOUT = /\/routes\/_layout\.tsx$/;

/** The files of `chunk` and of every chunk it imports statically, each once. */
function staticClosure(bundle: Rolldown.OutputBundle, chunk: Rolldown.OutputChunk, seen = new Set<string>()): Set<string> {
  if (seen.has(chunk.fileName)) return seen;
  seen.add(chunk.fileName);
  for (const file of chunk.imports) {
    const next = bundle[file];
    if (next?.type === 'chunk') staticClosure(bundle, next, seen);
  }
  return seen;
}

/**
 * Asks for the first screen's fonts and the root layout's modules with the page itself: otherwise
 * they are requested only once the main script has run (the fonts once the styles apply), and the
 * first frame waits for them.
 */
function preloadFirstScreen(): Plugin {
  return {
    name: 'quorble-preload-first-screen',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(_html, context) {
        const bundle = context.bundle ?? {};
        const fonts = Object.keys(bundle)
          .filter((file) => FIRST_SCREEN_FONT.test(file))
          .sort()
          .map((file) => ({
            tag: 'link',
            attrs: { rel: 'preload', as: 'font', type: 'font/woff2', href: `/${file}`, crossorigin: '' },
            injectTo: 'head' as const,
          }));
        const layout = Object.values(bundle).find(
          (item): item is Rolldown.OutputChunk => item.type === 'chunk' && ROOT_LAYOUT.test(item.facadeModuleId ?? ''),
        );
        const modules = layout
          ? [...staticClosure(bundle, layout)].filter((file) => bundle[file]?.type === 'chunk' && !bundle[file].isEntry).map((file) => ({
              tag: 'link',
              attrs: { rel: 'modulepreload', crossorigin: '', href: `/${file}` },
              injectTo: 'head' as const,
            }))
          : [];
        return [...fonts, ...modules];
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
  plugins: [preloadFirstScreen()],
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
