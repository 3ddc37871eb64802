/** The stand-in service for the tests: start, stop, and its /__control switches. */
import { resolve } from 'node:path';
import { freePort, startProcess, stopProcess } from './processes.mjs';

const standInDir = resolve(import.meta.dirname, '../../../tools/stand-in-service');

/**
 * Starts the stand-in on `port` (a free one when absent) serving `clientDir`. The desktop Google
 * sign-in returns to this same origin, since the tests play the desktop host in a browser page.
 */
export async function startStandIn({ port, clientDir, env = {} } = {}) {
  const wanted = port ?? (await freePort());
  const origin = `http://127.0.0.1:${wanted}`;
  const args = ['--import', 'tsx', 'src/main.ts', ...(clientDir ? ['--client', clientDir] : [])];
  const started = startProcess(process.execPath, args, {
    cwd: standInDir,
    env: {
      ...process.env,
      QUORBLE_STANDIN_PORT: String(wanted),
      QUORBLE_STANDIN_NATIVE_RETURN: `${origin}/`,
      ...env,
    },
    ready: /listening on (http:\/\/127\.0\.0\.1:\d+)/,
  });
  const [, listening] = await started.matched;
  return { origin: listening, child: started.child, stop: () => stopProcess(started.child) };
}

/** Talks to a running stand-in's test switches. */
export function control(origin) {
  const call = async (method, path, body) => {
    const response = await fetch(`${origin}/__control${path}`, {
      method,
      headers: { 'Content-Type': 'application/json' },
      ...(body === undefined ? {} : { body: JSON.stringify(body) }),
    });
    const answer = await response.json();
    if (!response.ok) throw new Error(`control ${path}: ${response.status} ${JSON.stringify(answer)}`);
    return answer;
  };
  return {
    reset: () => call('POST', '/reset', {}),
    fail: (rule) => call('POST', '/fail', rule),
    release: (path) => call('POST', '/release', path ? { path } : {}),
    held: async (path) => (await call('GET', `/held?path=${encodeURIComponent(path)}`)).count,
    expireAccessTokens: () => call('POST', '/tokens/expire', {}),
    revokeRefreshTokens: () => call('POST', '/tokens/revoke', {}),
    requests: async () => (await call('GET', '/requests')).requests,
    clearRequests: () => call('DELETE', '/requests'),
    /** Waits until the answered requests satisfy `predicate`; yields them. */
    async waitForRequests(predicate, timeoutMs = 15_000) {
      const deadline = Date.now() + timeoutMs;
      for (;;) {
        const answered = (await call('GET', '/requests')).requests.filter((r) => r.done);
        if (predicate(answered)) return answered;
        if (Date.now() > deadline) throw new Error(`requests never matched: ${JSON.stringify(answered.slice(-20))}`);
        await new Promise((wake) => setTimeout(wake, 100));
      }
    },
    outbox: async (to) => (await call('GET', `/outbox?to=${encodeURIComponent(to)}`)).mails,
    totp: async (email) => (await call('GET', `/totp?email=${encodeURIComponent(email)}`)).code,
  };
}
