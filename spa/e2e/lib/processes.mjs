/**
 * Child processes of the end-to-end harness. Each one runs in its own process group so that stopping
 * it also stops what it started, and every started group is stopped when this process exits, even
 * after a failure.
 */
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';

const running = new Set();

function killGroup(child, signal) {
  try {
    process.kill(-child.pid, signal);
  } catch {
    // Already gone.
  }
}

process.on('exit', () => {
  for (const child of running) killGroup(child, 'SIGKILL');
});
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.once(signal, () => {
    for (const child of running) killGroup(child, 'SIGKILL');
    process.exit(130);
  });
}

/**
 * Starts a command and resolves once `ready` matches a line of its output (its match is the result).
 * Rejects when the process ends or `timeoutMs` passes first.
 */
export function startProcess(command, args, { ready, timeoutMs = 30_000, ...options }) {
  const child = spawn(command, args, { ...options, detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
  running.add(child);
  child.once('exit', () => running.delete(child));
  let output = '';
  const matched = new Promise((resolve, reject) => {
    const timer = setTimeout(() => fail(new Error(`${command} did not become ready in ${timeoutMs} ms`)), timeoutMs);
    const fail = (error) => {
      clearTimeout(timer);
      killGroup(child, 'SIGKILL');
      reject(new Error(`${error.message}\n--- output ---\n${output.slice(-4000)}`));
    };
    const onData = (chunk) => {
      output += chunk;
      const match = ready.exec(output);
      if (match) {
        clearTimeout(timer);
        resolve(match);
      }
    };
    child.stdout.setEncoding('utf8').on('data', onData);
    child.stderr.setEncoding('utf8').on('data', onData);
    child.once('exit', (code, signal) => fail(new Error(`${command} ended early (${signal ?? code})`)));
    child.once('error', fail);
  });
  return { child, matched, output: () => output };
}

/** Stops a started process group: politely first, then for good. */
export async function stopProcess(child) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  killGroup(child, 'SIGTERM');
  const timer = setTimeout(() => killGroup(child, 'SIGKILL'), 3000);
  await exited;
  clearTimeout(timer);
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}
