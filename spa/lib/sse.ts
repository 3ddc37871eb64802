import { createParser, type EventSourceMessage } from 'eventsource-parser';

/**
 * Server-sent events over a streamed fetch. Unlike EventSource this can send headers (the bearer
 * token) and a body, and it is cancelled with an AbortSignal.
 */

export type SseEvent = EventSourceMessage;

export interface SseOptions {
  method?: 'GET' | 'POST';
  headers?: Record<string, string>;
  body?: string;
  signal?: AbortSignal;
  /** Called for every event, in order. */
  onEvent: (event: SseEvent) => void;
  /** Called once the stream is open (a success with a body), before any event. */
  onOpen?: () => void;
  /** Called for every chunk received, keep-alive comments included: the connection is alive. */
  onChunk?: () => void;
  fetch?: typeof fetch;
}

/** Thrown when the stream cannot be opened: the answer's status was not a success. */
export class SseHttpError extends Error {
  override readonly name = 'SseHttpError';
  constructor(
    readonly status: number,
    readonly body: string,
  ) {
    super(`event stream answered ${status}`);
  }
}

/** Resolves when the server ends the stream; rejects on failure or when the signal aborts. */
export async function streamSse(url: string, options: SseOptions): Promise<void> {
  const doFetch = options.fetch ?? fetch;
  const init: RequestInit = {
    method: options.method ?? 'GET',
    headers: { Accept: 'text/event-stream', ...options.headers },
  };
  if (options.body !== undefined) init.body = options.body;
  if (options.signal) init.signal = options.signal;
  const response = await doFetch(url, init);
  if (!response.ok) throw new SseHttpError(response.status, await response.text().catch(() => ''));
  if (!response.body) return;
  options.onOpen?.();
  const parser = createParser({ onEvent: options.onEvent });
  const reader = response.body.pipeThrough(new TextDecoderStream()).getReader();
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return;
      options.onChunk?.();
      parser.feed(value);
    }
  } finally {
    reader.releaseLock();
  }
}
