#!/usr/bin/env node
// Gzip size of the JavaScript and CSS that the sign-in page ("/login") loads before it can show:
// the page's entry script with its static imports, plus the route modules the router loads for
// that address (root layout and sign-in screen) with theirs. Read from spa/dist's Vite manifest.
//   node bench/web-bundle.mjs [--dist spa/dist] [--budget 250]
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { parseArgs } from 'node:util';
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

// What the router loads for "/login": every layout above the page, then the page.
const START = ['index.html', 'routes/_layout.tsx', 'routes/login.tsx'];

const files = new Set();
const seen = new Set();
function collect(key) {
  if (seen.has(key)) return;
  seen.add(key);
  const chunk = manifest[key];
  if (!chunk) throw new Error(`the manifest has no entry "${key}"`);
  if (/\.(js|css)$/.test(chunk.file)) files.add(chunk.file);
  for (const css of chunk.css ?? []) files.add(css);
  for (const imported of chunk.imports ?? []) collect(imported);
}
for (const key of START) collect(key);

const sizes = { js: 0, css: 0 };
const rows = [];
for (const file of [...files].sort()) {
  const bytes = readFileSync(join(opts.dist, file));
  const gzip = gzipSync(bytes, { level: 9 }).length;
  const kind = file.endsWith('.css') ? 'css' : 'js';
  sizes[kind] += gzip;
  rows.push([file, bytes.length, gzip]);
}

const kb = (n) => (n / 1024).toFixed(1);
for (const [file, raw, gzip] of rows.sort((a, b) => b[2] - a[2])) {
  console.log(`${kb(gzip).padStart(8)} KB gzip  ${kb(raw).padStart(8)} KB  ${file}`);
}
const total = sizes.js + sizes.css;
const budget = Number(opts.budget) * 1024;
console.log(`sign-in page, initial JS: ${sizes.js} bytes gzip (${kb(sizes.js)} KB)`);
console.log(`sign-in page, initial CSS: ${sizes.css} bytes gzip (${kb(sizes.css)} KB)`);
console.log(`sign-in page, initial total: ${total} bytes gzip (${kb(total)} KB; goal ≤ ${opts.budget} KB: ${total <= budget ? 'met' : 'MISSED'})`);
process.exit(total <= budget ? 0 : 1);
