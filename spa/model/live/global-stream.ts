/**
 * The signed-in user's one long-lived event stream ("/sse-global"). It reconnects by itself and
 * resumes after the last event id it has handled; a connection silent for 12 s is cut and
 * replaced at once.
 *
 * The last event id moves only after its event was handled (or found unusable): an event cut off
 * by a dropped connection comes again on the next one, and a handled one never does. Parsing is
 * the standard event-stream parser's, so ids may come before or after the data, data may span
 * several lines and lines may end in CRLF.
 */
import { apiAddress } from '@/lib/config';
import { SseHttpError, streamSse } from '@/lib/sse';

export const STALE_CHECK_MS = 3000;
export const STALE_AFTER_MS = 12_000;
export const STALE_WHEN_SHOWN_MS = 8000;
export const RETRY_DELAY_MS = 5000;
export const STREAM_TIMEOUT_S = 600;

export interface GlobalStreamDeps {
  getAccessToken: () => string | null;
  tryRefresh: () => Promise<boolean>;
  /** Handles one parsed event; must not throw (the registry isolates handlers). */
  dispatch: (event: unknown) => void;
  /**
   * Each time a connection opens; `reconnected` is false only for the first, `resumed` says the
   * service was asked for the events after the last one received (without it, nothing missed
   * before this connection comes through it).
   */
  onConnected?: (reconnected: boolean, resumed: boolean) => void;
  connId: string;
  fetch?: typeof fetch;
  now?: () => number;
  document?: Pick<Document, 'addEventListener' | 'removeEventListener' | 'visibilityState'>;
  log?: (message: string, detail?: unknown) => void;
}

/** 16 random base-36 characters and the time in base 36, at most 32 characters; one per page. */
export function makePresenceConnId(now: number = Date.now()): string {
  const digits = crypto.getRandomValues(new Uint8Array(16));
  const random = Array.from(digits, (d) => (d % 36).toString(36)).join('');
  return (random + now.toString(36)).slice(0, 32);
}

let pageConnId: string | null = null;
export function getPresenceConnId(): string {
  pageConnId ??= makePresenceConnId();
  return pageConnId;
}

export function globalStreamUrl(connId: string, lastEventId: string | null): string {
  const query = new URLSearchParams({ timeout: String(STREAM_TIMEOUT_S), conn: connId });
  if (lastEventId !== null) query.set('last_event_id', lastEventId);
  return `${apiAddress('/sse-global')}?${query}`;
}

/** Starts the stream; the result stops it for good. */
export function startGlobalSse(deps: GlobalStreamDeps): () => void {
  const now = deps.now ?? Date.now;
  const doc = deps.document ?? (typeof document === 'object' ? document : undefined);
  const log = deps.log ?? ((message: string, detail?: unknown) => console.warn(message, detail));
  let stopped = false;
  let lastEventId: string | null = null;
  let firstMade = false;
  let lastData = now();
  let connection: { controller: AbortController; stale: boolean } | null = null;
  let wake: (() => void) | null = null;

  const cutIfSilent = (limit: number) => {
    if (connection && now() - lastData > limit) {
      connection.stale = true;
      connection.controller.abort();
    }
  };
  const staleCheck = setInterval(() => cutIfSilent(STALE_AFTER_MS), STALE_CHECK_MS);
  const onVisibility = () => {
    if (doc?.visibilityState === 'visible') cutIfSilent(STALE_WHEN_SHOWN_MS);
  };
  doc?.addEventListener('visibilitychange', onVisibility);

  const pause = (ms: number) =>
    new Promise<void>((resolve) => {
      const timer = setTimeout(done, ms);
      function done() {
        clearTimeout(timer);
        wake = null;
        resolve();
      }
      wake = done;
    });

  const handle = (data: string, id: string | undefined) => {
    lastData = now();
    let event: unknown;
    try {
      event = JSON.parse(data);
    } catch {
      event = undefined; // Not JSON: ignored, but its id still counts as handled.
    }
    if (event !== undefined) deps.dispatch(event);
    const trimmed = id?.trim();
    if (trimmed) lastEventId = trimmed;
  };

  async function connectOnce(): Promise<'at-once' | 'after-pause'> {
    const current = { controller: new AbortController(), stale: false };
    connection = current;
    lastData = now();
    let token = deps.getAccessToken();
    try {
      if (!token) {
        await deps.tryRefresh();
        token = deps.getAccessToken();
      }
      if (stopped) return 'at-once';
      const resumed = lastEventId !== null;
      await streamSse(globalStreamUrl(deps.connId, lastEventId), {
        headers: token ? { Authorization: `Bearer ${token}` } : {},
        signal: current.controller.signal,
        ...(deps.fetch ? { fetch: deps.fetch } : {}),
        onOpen: () => {
          const reconnected = firstMade;
          firstMade = true;
          try {
            deps.onConnected?.(reconnected, resumed);
          } catch (error) {
            log('[global-stream] connection hook failed', error);
          }
        },
        onChunk: () => (lastData = now()),
        onEvent: (e) => handle(e.data, e.id),
      });
    } catch (error) {
      if (error instanceof SseHttpError && error.status === 401 && !stopped) {
        // A 401 earned by a token that has since been replaced (another request's refresh won the
        // race) needs no refresh of its own: reconnect with the stored one.
        const stored = deps.getAccessToken();
        if (stored && stored !== token) return 'at-once';
        if (await deps.tryRefresh()) return 'at-once';
      }
      if (!current.stale && !stopped) log('[global-stream] connection ended', error);
    } finally {
      if (connection === current) connection = null;
    }
    return current.stale ? 'at-once' : 'after-pause';
  }

  void (async () => {
    while (!stopped) {
      const next = await connectOnce();
      if (!stopped && next === 'after-pause') await pause(RETRY_DELAY_MS);
    }
  })();

  return () => {
    stopped = true;
    clearInterval(staleCheck);
    doc?.removeEventListener('visibilitychange', onVisibility);
    connection?.controller.abort();
    wake?.();
  };
}

/** A task run at most once per `minIntervalMs`; calls in between are dropped. */
export function throttled(task: () => void, minIntervalMs: number, now: () => number = Date.now): () => void {
  let last = -Infinity;
  return () => {
    if (now() - last < minIntervalMs) return;
    last = now();
    task();
  };
}
