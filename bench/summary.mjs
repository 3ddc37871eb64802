#!/usr/bin/env node
// The summary table of bench/run.sh. Each benchmark reports its figures with `report()`; when
// QUORBLE_BENCH_SUMMARY names a file (bench/run.sh sets it) every figure is added to it as one JSON
// line, and `node bench/summary.mjs FILE` prints them as one table: figure, ours, reference, ratio,
// goal, met or not. Shell benchmarks write the same lines themselves (see bench/download_bench.sh).
import { appendFileSync, existsSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const WITHIN = { '<=': (a, b) => a <= b, '>=': (a, b) => a >= b };

/**
 * One figure. `ours` and `reference` are numbers in `unit` (reference null where there is none);
 * `goal` is [what, comparison, value]: ['ratio', '<=', 0.75] compares ours / reference,
 * ['ours', '<=', 16] compares ours itself; no goal: the figure is only shown.
 */
export function report({ figure, ours, reference = null, unit = '', goal = null }) {
  const file = process.env.QUORBLE_BENCH_SUMMARY;
  if (!file) return;
  appendFileSync(file, `${JSON.stringify({ figure, ours, reference, unit, goal })}\n`);
}

function number(value) {
  if (value === null || value === undefined || Number.isNaN(value)) return '—';
  const abs = Math.abs(value);
  if (abs >= 1000) return Math.round(value).toLocaleString('en-US');
  if (abs >= 100) return value.toFixed(0);
  if (abs >= 10) return value.toFixed(1);
  return value.toFixed(2);
}

export function row({ figure, ours, reference, unit, goal }) {
  const ratio = typeof ours === 'number' && typeof reference === 'number' && reference !== 0 ? ours / reference : null;
  const withUnit = (v) => (v === null || v === undefined ? '—' : `${number(v)}${unit ? ` ${unit}` : ''}`);
  let goalText = '—';
  let met = '—';
  if (goal) {
    const [what, comparison, value] = goal;
    const subject = what === 'ratio' ? ratio : ours;
    goalText = what === 'ratio' ? `ratio ${comparison} ${value}` : `${comparison} ${value}${unit ? ` ${unit}` : ''}`;
    if (typeof subject === 'number' && !Number.isNaN(subject)) met = WITHIN[comparison](subject, value) ? 'yes' : 'no';
  }
  return [figure, withUnit(ours), withUnit(reference), ratio === null ? '—' : ratio.toFixed(2), goalText.replace('<=', '≤').replace('>=', '≥'), met];
}

export function table(rows) {
  const head = ['figure', 'ours', 'reference', 'ratio', 'goal', 'met'];
  const cells = [head, ...rows.map(row)];
  const widths = head.map((_, i) => Math.max(...cells.map((c) => String(c[i]).length)));
  const line = (c) => c.map((v, i) => (i === 0 ? String(v).padEnd(widths[i]) : String(v).padStart(widths[i]))).join('  ');
  return [line(head), widths.map((w) => '-'.repeat(w)).join('  '), ...cells.slice(1).map(line)].join('\n');
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const file = process.argv[2];
  const rows = file && existsSync(file)
    ? readFileSync(file, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l))
    : [];
  console.log(rows.length ? table(rows) : '(no figures reported)');
}
