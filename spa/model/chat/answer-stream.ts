/**
 * Reads one message's answer stream ("/sse-stream"). Every JSON object it carries goes to the
 * handler; keep-alives and connection notes do not.
 *
 * The stream needs a valid access token: without one the session refreshes first, and a stream
 * refused as unauthorised (status 401, or an "Unauthorized" message inside it) is reopened once
 * after a refresh.
 */
import { answerStreamUrl } from '@/api/send';
import { getStoredAccessToken, tryRefresh } from '@/api/client';
import { SseHttpError, streamSse } from '@/lib/sse';
import { isRequestCancelled } from '@/lib/failures';

export class AnswerStreamError extends Error {
  override readonly name = 'AnswerStreamError';
  constructor(
    message: string,
    readonly status: number | null = null,
  ) {
    super(message);
  }
}

export interface AnswerStreamDeps {
  getToken?: () => string | null;
  refresh?: () => Promise<boolean>;
  fetch?: typeof fetch;
  url?: (hash: string) => string;
}

const UNAUTHORIZED = 'Unauthorized';

function isAbort(error: unknown, signal: AbortSignal): boolean {
  return signal.aborted || isRequestCancelled(error);
}

/** One attempt: resolves when the stream ends, rejects with `AnswerStreamError` on failure. */
async function readOnce(hash: string, token: string | null, signal: AbortSignal, onEvent: (data: unknown) => void, deps: AnswerStreamDeps): Promise<void> {
  const inner = new AbortController();
  const forward = () => inner.abort();
  signal.addEventListener('abort', forward);
  let unauthorized = false;
  const headers: Record<string, string> = { 'Cache-Control': 'no-cache' };
  if (token) headers.Authorization = `Bearer ${token}`;
  try {
    await streamSse((deps.url ?? answerStreamUrl)(hash), {
      headers,
      signal: inner.signal,
      fetch: deps.fetch ? (input, init) => deps.fetch!(input, { ...init, credentials: 'include' }) : (input, init) => fetch(input, { ...init, credentials: 'include' }),
      onEvent: (event) => {
        if (unauthorized || event.event === 'heartbeat' || event.event === 'connection') return;
        if (event.data.trim() === '') return;
        let data: unknown;
        try {
          data = JSON.parse(event.data);
        } catch {
          return;
        }
        if (typeof data !== 'object' || data === null) return;
        if ((data as { message?: unknown }).message === UNAUTHORIZED) {
          unauthorized = true;
          // The rest of the chunk it came in is still read; then the stream ends.
          queueMicrotask(() => inner.abort());
          return;
        }
        try {
          onEvent(data);
        } catch {
          // A failing handler must not end the stream.
        }
      },
    });
  } catch (error) {
    if (unauthorized) throw new AnswerStreamError(UNAUTHORIZED, 401);
    if (isAbort(error, signal)) return;
    if (error instanceof SseHttpError) throw new AnswerStreamError(`SSE ${error.status}`, error.status);
    throw new AnswerStreamError(error instanceof Error && error.message ? error.message : 'Response stream failed');
  } finally {
    signal.removeEventListener('abort', forward);
  }
  if (unauthorized) throw new AnswerStreamError(UNAUTHORIZED, 401);
}

/** Resolves when the stream ends or is cancelled; rejects with `AnswerStreamError` when it fails. */
export async function streamAssistantMessages(
  hash: string,
  signal: AbortSignal,
  onEvent: (data: unknown) => void,
  deps: AnswerStreamDeps = {},
): Promise<void> {
  const getToken = deps.getToken ?? getStoredAccessToken;
  const refresh = deps.refresh ?? tryRefresh;
  let token = getToken();
  let refreshed = false;
  if (!token) {
    refreshed = true;
    if (await refresh()) token = getToken();
  }
  if (signal.aborted) return;
  try {
    await readOnce(hash, token, signal, onEvent, deps);
  } catch (error) {
    if (!(error instanceof AnswerStreamError) || error.status !== 401 || refreshed || signal.aborted) throw error;
    // A token replaced meanwhile by another request's refresh is simply used; no second refresh.
    const stored = getToken();
    if (!(stored && stored !== token) && !(await refresh())) throw error;
    if (signal.aborted) return;
    await readOnce(hash, getToken(), signal, onEvent, deps);
  }
}
