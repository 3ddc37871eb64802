#!/usr/bin/env node
// Gzip size of the JavaScript and CSS that the sign-in page ("/login") loads before it can show:
// the page's entry script with its static imports, plus the route modules the router would load for
// that address (root layout and sign-in screen) with theirs, where they are not part of the entry.
// Read from spa/dist's Vite manifest.
//   node bench/web-bundle.mjs [--dist spa/dist] [--budget 250]
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';

import { report } from './summary.mjs';
import { gzipSync } from 'node:zlib';

const root = resolve(import.meta.dirname, '..');
const { values: opts } = parseArgs({
  options: {
    dist: { type: 'string', default: join(root, 'spa/dist') },
    budget: { type: 'string', default: '250' },
  },
});

const manifestPath = join(opts.dist, '.vite/manifest.json');
let manifest;
try {
  manifest = JSON.parse(readFileSync(manifestPath, 'utf8'));
} catch (error) {
  console.error(`cannot read ${manifestPath} (run "npm run build" in spa/ first): ${error.message}`);
  process.exit(2);
}

// What "/login" needs: every layout above the page, then the page; a route module bundled into the
// entry is no chunk of its own and has no manifest entry.
const START = ['index.html', ...['routes/_layout.tsx', 'routes/login.tsx'].filter((key) => manifest[key])];

/** The JS and CSS files that `keys` load, with everything they import statically. */
function closure(keys) {
  const files = new Set();
  const seen = new Set();
  const collect = (key) => {
    if (seen.has(key)) return;
    seen.add(key);
    const chunk = manifest[key];
    if (!chunk) throw new Error(`the manifest has no entry "${key}"`);
    if (/\.(js|css)$/.test(chunk.file)) files.add(chunk.file);
    for (const css of chunk.css ?? []) files.add(css);
    for (const imported of chunk.imports ?? []) collect(imported);
  };
  for (const key of keys) collect(key);
  return files;
}

function gzipSizes(files) {
  const sizes = { js: 0, css: 0, rows: [] };
  for (const file of [...files].sort()) {
    const bytes = readFileSync(join(opts.dist, file));
    const gzip = gzipSync(bytes, { level: 9 }).length;
    sizes[file.endsWith('.css') ? 'css' : 'js'] += gzip;
    sizes.rows.push([file, bytes.length, gzip]);
  }
  return sizes;
}

const files = closure(START);
const { js, css, rows } = gzipSizes(files);
const sizes = { js, css };
const kb = (n) => (n / 1024).toFixed(1);
for (const [file, raw, gzip] of rows.sort((a, b) => b[2] - a[2])) {
  console.log(`${kb(gzip).padStart(8)} KB gzip  ${kb(raw).padStart(8)} KB  ${file}`);
}
const total = sizes.js + sizes.css;
const budget = Number(opts.budget) * 1024;
console.log(`sign-in page, initial JS: ${sizes.js} bytes gzip (${kb(sizes.js)} KB)`);
console.log(`sign-in page, initial CSS: ${sizes.css} bytes gzip (${kb(sizes.css)} KB)`);
console.log(`sign-in page, initial total: ${total} bytes gzip (${kb(total)} KB; goal ≤ ${opts.budget} KB: ${total <= budget ? 'met' : 'MISSED'})`);

// After sign-in the home (the chat list on a narrow window) loads its own route and layouts; a wide
// window loads the signed-in layout with the chat list in its sidebar and the assistants screen.
const SIGNED_IN = ['routes/(main)/_layout.tsx', 'routes/(main)/(tabs)/_layout.tsx'];
for (const [name, keys] of [
  ['home after sign-in, narrow window (chat list)', [...START, ...SIGNED_IN, 'routes/(main)/(tabs)/index.tsx']],
  [
    'home after sign-in, wide window (sidebar chat list, assistants)',
    // The layout loads the sidebar's chat list on demand: its dynamic imports.
    [...START, ...SIGNED_IN, ...(manifest['routes/(main)/_layout.tsx']?.dynamicImports ?? []), 'routes/(main)/(tabs)/assistants.tsx'],
  ],
]) {
  const home = gzipSizes(closure(keys));
  console.log(`${name}: ${home.js + home.css} bytes gzip (${kb(home.js + home.css)} KB; JS ${kb(home.js)} KB, CSS ${kb(home.css)} KB)`);
}
// A budget missed is a figure in the summary, not a failure of the benchmark.
report({ figure: 'sign-in page, initial JS + CSS (gzip)', ours: total / 1024, unit: 'KB', goal: ['ours', '<=', Number(opts.budget)] });
