// Child processes of a test run. Each one is started in its own process group, so stopping it also
// stops whatever it started in turn (WebKitWebDriver starts the program, the program its web processes).

import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { readdir } from 'node:fs/promises';
import { setTimeout as sleep } from 'node:timers/promises';

export const STOP_GRACE_MS = 3_000;
export const POLL_INTERVAL_MS = 100;

/** Polls `probe` until it answers something truthy; throws `what` once `timeoutMs` has passed. */
export async function waitFor(what, probe, { timeoutMs = 20_000, intervalMs = POLL_INTERVAL_MS } = {}) {
  const deadline = Date.now() + timeoutMs;
  let lastError;
  for (;;) {
    try {
      const value = await probe();
      if (value) return value;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() > deadline) {
      throw new Error(`timed out waiting for ${what}${lastError ? `: ${lastError.message}` : ''}`);
    }
    await sleep(intervalMs);
  }
}

/** True while `pid` runs; an exited process its parent has not reaped yet (a zombie) counts as ended. */
export function isAlive(pid) {
  try {
    process.kill(pid, 0);
  } catch (error) {
    return error.code === 'EPERM';
  }
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z';
  } catch {
    return false;
  }
}

/**
 * The running processes for which `matches(pid)` answers true. A process may end while it is looked
 * at: a probe that throws counts as no match.
 */
export async function findProcesses(matches) {
  const pids = [];
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const pid = Number(entry);
    try {
      if ((await matches(pid)) && isAlive(pid)) pids.push(pid);
    } catch {
      // ended while we looked, or not ours to read
    }
  }
  return pids;
}

function signal(pid, name) {
  try {
    process.kill(pid, name);
  } catch (error) {
    // it may end by itself between the check and the signal
    if (error.code !== 'ESRCH') throw error;
  }
}

/**
 * Ends one process that is not our child: asks, waits a little, then insists. With `group`, the
 * process leads a group of its own (a program relaunched in a new session) and the whole group ends,
 * its web processes included, so none of them writes into a directory removed after it.
 */
export async function stopProcess(pid, { group = false } = {}) {
  if (pid === undefined || !isAlive(pid)) return;
  const target = group ? -pid : pid;
  signal(target, 'SIGTERM');
  const deadline = Date.now() + STOP_GRACE_MS;
  while (isAlive(pid) && Date.now() < deadline) await sleep(POLL_INTERVAL_MS);
  if (group || isAlive(pid)) signal(target, 'SIGKILL');
}

function signalGroup(pid, signal) {
  try {
    process.kill(-pid, signal);
  } catch {
    // already gone
  }
}

/** A started process; `stop()` ends its whole process group and waits for the leader's exit. */
export class Child {
  constructor(command, args, options = {}) {
    this.command = command;
    this.stderr = '';
    this.process = spawn(command, args, { stdio: ['ignore', 'ignore', 'pipe'], ...options, detached: true });
    this.exited = new Promise((resolve) => {
      this.process.once('exit', (code, signal) => resolve({ code, signal }));
      this.process.once('error', (error) => resolve({ code: null, signal: null, error }));
    });
    this.process.stderr?.on('data', (chunk) => {
      this.stderr = (this.stderr + chunk.toString()).slice(-8_192);
    });
  }

  get pid() {
    return this.process.pid;
  }

  async stop() {
    if (this.pid === undefined) return;
    signalGroup(this.pid, 'SIGTERM');
    const ended = await Promise.race([this.exited.then(() => true), sleep(STOP_GRACE_MS).then(() => false)]);
    // The group may hold more than the leader (the program under the driver): end it for good.
    signalGroup(this.pid, 'SIGKILL');
    if (!ended) await this.exited;
  }
}

/** Stops everything registered, newest first, even when some stops fail. */
export class Cleanup {
  #steps = [];

  add(step) {
    this.#steps.push(step);
  }

  track(child) {
    this.add(() => child.stop());
    return child;
  }

  async run() {
    const errors = [];
    while (this.#steps.length > 0) {
      const step = this.#steps.pop();
      try {
        await step();
      } catch (error) {
        errors.push(error);
      }
    }
    if (errors.length > 0) {
      throw new AggregateError(errors, `cleanup failed: ${errors.map((error) => error?.message ?? error).join('; ')}`);
    }
  }
}
