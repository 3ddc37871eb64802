import { describe, expect, it, vi } from 'vitest';
import { SseHttpError, streamSse, type SseEvent } from './sse';

function streamOf(chunks: string[]): ReadableStream<Uint8Array> {
  const encoder = new TextEncoder();
  return new ReadableStream({
    start(controller) {
      for (const chunk of chunks) controller.enqueue(encoder.encode(chunk));
      controller.close();
    },
  });
}

describe('streamSse', () => {
  it('delivers events split across chunks, in order, and sends the given headers', async () => {
    const fetch = vi.fn(async () => new Response(streamOf(['event: chunk\ndata: {"t":"He', 'llo"}\n\nid: 7\nda', 'ta: [DONE]\n\n'])));
    const events: SseEvent[] = [];
    await streamSse('http://127.0.0.1:1/sse-stream', {
      headers: { Authorization: 'Bearer x' },
      onEvent: (e) => events.push(e),
      fetch,
    });
    expect(events.map(({ event, id, data }) => ({ event, id, data }))).toEqual([
      { event: 'chunk', id: undefined, data: '{"t":"Hello"}' },
      { event: undefined, id: '7', data: '[DONE]' },
    ]);
    expect(fetch).toHaveBeenCalledWith('http://127.0.0.1:1/sse-stream', {
      method: 'GET',
      headers: { Accept: 'text/event-stream', Authorization: 'Bearer x' },
    });
  });

  it('an error status fails with the status and body', async () => {
    const fetch = vi.fn(async () => new Response('{"message":"Unauthorized"}', { status: 401 }));
    const failure = streamSse('http://127.0.0.1:1/x', { onEvent: () => undefined, fetch });
    await expect(failure).rejects.toBeInstanceOf(SseHttpError);
    await expect(failure).rejects.toMatchObject({ status: 401, body: '{"message":"Unauthorized"}' });
  });
});
