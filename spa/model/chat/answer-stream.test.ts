import { describe, expect, it, vi } from 'vitest';
import { streamAssistantMessages } from './answer-stream';

/** A fetch that answers each call from the list: a status, or an event stream body. */
function fetchSequence(...answers: Array<{ status: number } | { body: string }>) {
  const calls: Array<{ url: string; headers: Record<string, string> }> = [];
  const fetch = vi.fn(async (url: string | URL | Request, init?: RequestInit) => {
    calls.push({ url: String(url), headers: { ...(init?.headers as Record<string, string>) } });
    const next = answers.shift();
    if (!next) throw new Error('no more answers');
    if ('status' in next) return new Response('', { status: next.status });
    return new Response(next.body, { status: 200, headers: { 'Content-Type': 'text/event-stream' } });
  });
  return { fetch: fetch as unknown as typeof globalThis.fetch, calls };
}

const events = (...data: unknown[]) => data.map((d) => (typeof d === 'string' ? d : `data: ${JSON.stringify(d)}\n\n`)).join('');

describe('reading an answer stream', () => {
  it('hands over JSON objects and skips keep-alives, connection notes and text that is not JSON', async () => {
    const { fetch, calls } = fetchSequence({
      body: events('event: connection\ndata: {"a":1}\n\n', 'event: heartbeat\ndata: {}\n\n', 'data: not json\n\n', 'data: \n\n', { type: 'stream_chunk' }),
    });
    const seen: unknown[] = [];
    await streamAssistantMessages('h1', new AbortController().signal, (d) => seen.push(d), { fetch, getToken: () => 'tok', url: (h) => `http://x/sse?uuid=${h}` });
    expect(seen).toEqual([{ type: 'stream_chunk' }]);
    expect(calls[0]!.headers).toMatchObject({ Authorization: 'Bearer tok', Accept: 'text/event-stream', 'Cache-Control': 'no-cache' });
    expect(calls[0]!.url).not.toContain('tok');
  });

  it.each([
    ['no token: refreshes before opening', () => null, [{ body: events({ ok: 1 }) }], 1, 1],
    ['a 401: refreshes once and reopens', () => 'tok', [{ status: 401 }, { body: events({ ok: 1 }) }], 1, 2],
    ['an Unauthorized message: refreshes once and reopens', () => 'tok', [{ body: events({ message: 'Unauthorized' }) }, { body: events({ ok: 1 }) }], 1, 2],
  ])('%s', async (_name, getToken, answers, refreshes, opens) => {
    const { fetch, calls } = fetchSequence(...answers);
    const refresh = vi.fn(async () => true);
    const seen: unknown[] = [];
    await streamAssistantMessages('h1', new AbortController().signal, (d) => seen.push(d), { fetch, getToken, refresh, url: () => 'http://x/sse' });
    expect(refresh).toHaveBeenCalledTimes(refreshes);
    expect(calls).toHaveLength(opens);
    expect(seen).toEqual([{ ok: 1 }]);
  });

  it('fails with "Unauthorized" when the refresh does not help, and with "SSE <status>" when refused', async () => {
    const refused = fetchSequence({ status: 401 });
    await expect(
      streamAssistantMessages('h1', new AbortController().signal, () => undefined, { fetch: refused.fetch, getToken: () => 'tok', refresh: async () => false, url: () => 'http://x' }),
    ).rejects.toMatchObject({ message: 'SSE 401' });
    const inside = fetchSequence({ body: events({ message: 'Unauthorized' }) }, { body: events({ message: 'Unauthorized' }) });
    await expect(
      streamAssistantMessages('h1', new AbortController().signal, () => undefined, { fetch: inside.fetch, getToken: () => 'tok', refresh: async () => true, url: () => 'http://x' }),
    ).rejects.toMatchObject({ message: 'Unauthorized' });
    const broken = fetchSequence({ status: 500 });
    await expect(
      streamAssistantMessages('h1', new AbortController().signal, () => undefined, { fetch: broken.fetch, getToken: () => 'tok', url: () => 'http://x' }),
    ).rejects.toMatchObject({ message: 'SSE 500', status: 500 });
  });
});
