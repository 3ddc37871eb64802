/** One stand-in per test file, requests as a signed-in user, and an answer stream reader. */
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { createParser, type EventSourceMessage } from 'eventsource-parser';
import { createStandIn } from '../src/app.ts';
import { DEMO_PASSWORD, readOptions } from '../src/options.ts';

export function makeStandIn() {
  const standIn = createStandIn(readOptions([], {}));
  const { app } = standIn;

  async function signIn(email = 'ada@quorble.test'): Promise<string> {
    const form = new URLSearchParams({ grant_type: 'password', client_id: 'quorble-api', scope: 'openid', username: email, password: DEMO_PASSWORD });
    const res = await app.request('/auth/realms/quorble/protocol/openid-connect/token', {
      method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body: form.toString(),
    });
    assert.equal(res.status, 200, `sign-in of ${email}`);
    return ((await res.json()) as { access_token: string }).access_token;
  }

  /** Requests under "/app" as the holder of `token`; JSON bodies go out as JSON. */
  function as(token: string) {
    const call = (method: string, path: string, body?: unknown, headers: Record<string, string> = {}) =>
      app.request(`/app${path}`, {
        method,
        headers: { Authorization: `Bearer ${token}`, ...(body === undefined || body instanceof FormData ? {} : { 'Content-Type': 'application/json' }), ...headers },
        body: body === undefined ? undefined : body instanceof FormData ? body : JSON.stringify(body),
      });
    /** The parsed body, after checking the status. */
    const expect = async <T = any>(status: number, res: Response | Promise<Response>): Promise<T> => {
      const r = await res;
      const body = await r.json();
      assert.equal(r.status, status, JSON.stringify(body));
      return body as T;
    };
    return {
      get: (path: string) => call('GET', path),
      post: (path: string, body: unknown = {}) => call('POST', path, body),
      put: (path: string, body: unknown = {}) => call('PUT', path, body),
      patch: (path: string, body: unknown = {}) => call('PATCH', path, body),
      delete: (path: string) => call('DELETE', path),
      expect,
      /** The `data` of a successful GET. */
      data: async <T = any>(path: string): Promise<T> => (await expect<{ data: T }>(200, call('GET', path))).data,
    };
  }

  return { ...standIn, signIn, as };
}

/** Waits for a condition of the stand-in's state; the test's own time-out bounds it. */
export async function until(condition: () => boolean): Promise<void> {
  while (!condition()) await sleep(5);
}

export interface Streamed {
  events: EventSourceMessage[];
  /** The JSON of the data events (the text where it is none), without the "connection" and "heartbeat" ones. */
  payloads: any[];
  /** How the body ended: 'end' when it closed, or the error that cut it. */
  ending: 'end' | Error;
}

/** Reads an event stream until it ends, or until `stopWhen` holds (then it cancels it, as a client leaving). */
export async function readStream(res: Response, stopWhen?: (s: Streamed) => boolean): Promise<Streamed> {
  const result: Streamed = { events: [], payloads: [], ending: 'end' };
  const parser = createParser({
    onEvent(event) {
      result.events.push(event);
      if (event.event && event.event !== 'message') return;
      try {
        result.payloads.push(JSON.parse(event.data));
      } catch {
        result.payloads.push(event.data);
      }
    },
  });
  const reader = res.body!.getReader();
  const decoder = new TextDecoder();
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parser.feed(decoder.decode(value, { stream: true }));
      if (stopWhen?.(result)) {
        await reader.cancel();
        break;
      }
    }
  } catch (error) {
    result.ending = error as Error;
  }
  return result;
}
