import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createGlobalEventRegistry } from './global-events';
import { RETRY_DELAY_MS, startGlobalSse, STALE_AFTER_MS, throttled, type GlobalStreamDeps } from './global-stream';

/**
 * A fake service: every request opens a connection the test writes to, ends, cuts or refuses.
 * Aborting the request errors its body, as a browser does.
 */
function fakeService() {
  const encoder = new TextEncoder();
  const connections: Array<{
    url: URL;
    headers: Record<string, string>;
    write: (text: string) => void;
    end: () => void;
    cut: () => void;
  }> = [];
  let refuse: number | null = null;
  const fetch = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    if (refuse !== null) {
      const status = refuse;
      refuse = null;
      return new Response('{}', { status });
    }
    let controller!: ReadableStreamDefaultController<Uint8Array>;
    const body = new ReadableStream<Uint8Array>({ start: (c) => void (controller = c) });
    init?.signal?.addEventListener('abort', () => controller.error(new DOMException('aborted', 'AbortError')));
    connections.push({
      url: new URL(String(input)),
      headers: init?.headers as Record<string, string>,
      write: (text) => controller.enqueue(encoder.encode(text)),
      end: () => controller.close(),
      cut: () => controller.error(new TypeError('network error')),
    });
    return new Response(body, { status: 200 });
  });
  return {
    fetch: fetch as unknown as typeof globalThis.fetch,
    connections,
    last: () => connections[connections.length - 1]!,
    refuseNext: (status: number) => void (refuse = status),
  };
}

/** Lets the stream's promise chains run (reads, parser, the loop). */
async function settle() {
  for (let i = 0; i < 20; i += 1) await Promise.resolve();
}

let stop: (() => void) | null = null;

function start(service: ReturnType<typeof fakeService>, extra: Partial<GlobalStreamDeps> = {}) {
  const seen: unknown[] = [];
  const registry = createGlobalEventRegistry({ warn: () => undefined, error: () => undefined });
  registry.register('msg', (e) => void seen.push(e.n));
  registry.register('poison', () => {
    throw new Error('bad event');
  });
  stop = startGlobalSse({
    getAccessToken: () => 'token-1',
    tryRefresh: async () => false,
    dispatch: (event) => registry.dispatch(event),
    connId: 'conn-1',
    fetch: service.fetch,
    log: () => undefined,
    ...extra,
  });
  return seen;
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  stop?.();
  stop = null;
  vi.useRealTimers();
});

describe('global stream framing', () => {
  const cases: Array<{ name: string; chunks: string[]; seen: unknown[]; lastId: string }> = [
    { name: 'id before data', chunks: ['id: 1\ndata: {"type":"msg","n":1}\n\n'], seen: [1], lastId: '1' },
    { name: 'id after data', chunks: ['data: {"type":"msg","n":1}\nid: 1\n\n'], seen: [1], lastId: '1' },
    { name: 'CRLF line ends', chunks: ['id: 1\r\ndata: {"type":"msg","n":1}\r\n\r\nid: 2\r\ndata: {"type":"msg","n":2}\r\n\r\n'], seen: [1, 2], lastId: '2' },
    { name: 'split inside the id and the data', chunks: ['i', 'd: 1\ndata: {"type":"ms', 'g","n":1}\n', '\n'], seen: [1], lastId: '1' },
    { name: 'data over several lines', chunks: ['id: 1\ndata: {"type":"msg",\ndata: "n":1}\n\n'], seen: [1], lastId: '1' },
    { name: 'not JSON, then a good event', chunks: ['id: 1\ndata: {oops\n\nid: 2\ndata: {"type":"msg","n":2}\n\n'], seen: [2], lastId: '2' },
    { name: 'a poison event does not stop the next', chunks: ['id: 1\ndata: {"type":"poison"}\n\nid: 2\ndata: {"type":"msg","n":2}\n\n'], seen: [2], lastId: '2' },
    { name: 'keep-alives without ids keep the last id', chunks: ['id: 1\ndata: {"type":"msg","n":1}\n\ndata: {"ts":1}\n\n'], seen: [1], lastId: '1' },
  ];

  it.each(cases)('$name', async ({ chunks, seen: expected, lastId }) => {
    const service = fakeService();
    const seen = start(service);
    await settle();
    for (const chunk of chunks) {
      service.last().write(chunk);
      await settle();
    }
    expect(seen).toEqual(expected);
    service.last().cut();
    await settle();
    await vi.advanceTimersByTimeAsync(RETRY_DELAY_MS);
    expect(service.connections).toHaveLength(2);
    expect(service.last().url.searchParams.get('last_event_id')).toBe(lastId);
  });

  it('an event cut off before its end is not counted as received: the next connection asks for it again', async () => {
    const service = fakeService();
    const seen = start(service);
    await settle();
    service.last().write('id: 7\ndata: {"type":"msg","n":7}\n\nid: 8\ndata: {"type":"msg","n":8}\n');
    await settle();
    service.last().cut();
    await settle();
    await vi.advanceTimersByTimeAsync(RETRY_DELAY_MS);
    expect(seen).toEqual([7]);
    expect(service.last().url.searchParams.get('last_event_id')).toBe('7');
  });

  it('sends the token as a bearer header, never in the address, with the connection id and time-out', async () => {
    const service = fakeService();
    start(service);
    await settle();
    const { url, headers } = service.last();
    expect(url.pathname).toMatch(/\/sse-global$/);
    expect(Object.fromEntries(url.searchParams)).toEqual({ timeout: '600', conn: 'conn-1' });
    expect(headers).toMatchObject({ Accept: 'text/event-stream', Authorization: 'Bearer token-1' });
  });
});

describe('global stream reconnection', () => {
  it('12 s of silence: the connection is cut and the next one opens at once, resuming after the last id', async () => {
    const service = fakeService();
    start(service);
    await settle();
    service.last().write('id: 41\ndata: {"type":"msg","n":1}\n\n');
    await settle();
    await vi.advanceTimersByTimeAsync(STALE_AFTER_MS + 3000);
    expect(service.connections).toHaveLength(2);
    expect(service.last().url.searchParams.get('last_event_id')).toBe('41');
  });

  it('each connection says whether it resumed: not the first, not a reconnection before any event id, then every later one', async () => {
    const service = fakeService();
    const connections: Array<[boolean, boolean]> = [];
    start(service, { onConnected: (reconnected, resumed) => void connections.push([reconnected, resumed]) });
    await settle();
    service.last().write('data: {"type":"msg","n":1}\n\n'); // no id: nothing to resume from
    await settle();
    service.last().cut();
    await vi.advanceTimersByTimeAsync(RETRY_DELAY_MS);
    service.last().write('id: 5\ndata: {"type":"msg","n":2}\n\n');
    await settle();
    service.last().cut();
    await vi.advanceTimersByTimeAsync(RETRY_DELAY_MS);
    expect(connections).toEqual([
      [false, false],
      [true, false],
      [true, true],
    ]);
  });

  it('keep-alive comments count as data: a quiet but living connection is kept', async () => {
    const service = fakeService();
    start(service);
    await settle();
    for (let i = 0; i < 10; i += 1) {
      await vi.advanceTimersByTimeAsync(5000);
      service.last().write(': keep-alive\n\n');
      await settle();
    }
    expect(service.connections).toHaveLength(1);
  });

  it('a failed connection waits 5 s before the next', async () => {
    const service = fakeService();
    start(service);
    await settle();
    service.last().cut();
    await settle();
    await vi.advanceTimersByTimeAsync(RETRY_DELAY_MS - 1);
    expect(service.connections).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(service.connections).toHaveLength(2);
  });

  it('a refused token is refreshed once and the stream reconnects at once', async () => {
    const service = fakeService();
    service.refuseNext(401);
    let token = 'old';
    const tryRefresh = vi.fn(async () => ((token = 'new'), true));
    start(service, { getAccessToken: () => token, tryRefresh });
    await settle();
    await settle();
    expect(tryRefresh).toHaveBeenCalledTimes(1);
    expect(service.connections).toHaveLength(1);
    expect(service.last().headers.Authorization).toBe('Bearer new');
  });

  it('a 401 for a token that another refresh has replaced meanwhile reconnects with the new one, refreshing nothing', async () => {
    const service = fakeService();
    service.refuseNext(401);
    const tokens = ['old', 'new'];
    const getAccessToken = () => (tokens.length > 1 ? tokens.shift()! : tokens[0]!);
    const tryRefresh = vi.fn(async () => true);
    start(service, { getAccessToken, tryRefresh });
    await settle();
    await settle();
    expect(tryRefresh).not.toHaveBeenCalled();
    expect(service.connections).toHaveLength(1);
    expect(service.last().headers.Authorization).toBe('Bearer new');
  });

  it('a window shown after a silent spell: the stale connection is replaced at once and, with the foreground, resynchronised once', async () => {
    const service = fakeService();
    let clock = 1_000_000;
    const doc = Object.assign(new EventTarget(), { visibilityState: 'hidden' as DocumentVisibilityState });
    const resync = vi.fn();
    const resyncOnce = throttled(resync, 1500, () => clock);
    const connected: boolean[] = [];
    start(service, {
      now: () => clock,
      document: doc,
      onConnected: (reconnected) => {
        connected.push(reconnected);
        if (reconnected) resyncOnce();
      },
    });
    doc.addEventListener('visibilitychange', () => resyncOnce()); // the foreground resync
    await settle();
    clock += 9000; // silent for 9 s while hidden (the 3 s check only cuts after 12 s)
    doc.visibilityState = 'visible';
    doc.dispatchEvent(new Event('visibilitychange'));
    await settle();
    await settle();
    expect(service.connections).toHaveLength(2);
    expect(connected).toEqual([false, true]);
    expect(resync).toHaveBeenCalledTimes(1);
    // Much later, a reconnection resynchronises again.
    clock += 20_000;
    service.last().cut();
    await settle();
    await vi.advanceTimersByTimeAsync(RETRY_DELAY_MS);
    expect(resync).toHaveBeenCalledTimes(2);
  });

  it('stopping ends the connection and no other follows', async () => {
    const service = fakeService();
    start(service);
    await settle();
    stop!();
    stop = null;
    await vi.advanceTimersByTimeAsync(60_000);
    expect(service.connections).toHaveLength(1);
  });
});
