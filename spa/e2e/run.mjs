#!/usr/bin/env node
/**
 * End-to-end tests of the web client in headless Chromium against the stand-in service.
 *   npm run e2e                      every file in e2e/tests
 *   npm run e2e -- google            only files whose name contains "google"
 * Builds the client for a free port into a temporary directory, starts the stand-in serving it,
 * runs the test files with node:test one after another, and stops everything again.
 */
import { spawn } from 'node:child_process';
import { readdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { buildClient } from './lib/build.mjs';
import { freePort } from './lib/processes.mjs';
import { startStandIn } from './lib/stand-in.mjs';

const testsDir = join(import.meta.dirname, 'tests');
const filters = process.argv.slice(2);
const files = readdirSync(testsDir)
  .filter((f) => f.endsWith('.test.mjs') && (filters.length === 0 || filters.some((x) => f.includes(x))))
  .sort()
  .map((f) => join(testsDir, f));
if (files.length === 0) {
  console.error(`no e2e test file matches ${filters.join(', ')}`);
  process.exit(1);
}

const port = await freePort();
const origin = `http://127.0.0.1:${port}`;
let clientDir;
let standIn;
let code = 1;
try {
  clientDir = await buildClient(origin);
  standIn = await startStandIn({ port, clientDir });
  code = await new Promise((resolve) => {
    const tests = spawn(process.execPath, ['--test', '--test-concurrency=1', ...files], {
      stdio: 'inherit',
      env: { ...process.env, QUORBLE_E2E_ORIGIN: standIn.origin },
    });
    tests.once('exit', (exitCode, signal) => resolve(exitCode ?? (signal ? 1 : 0)));
  });
} finally {
  await standIn?.stop();
  if (clientDir) rmSync(clientDir, { recursive: true, force: true });
}
process.exit(code);
