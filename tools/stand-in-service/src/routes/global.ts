/**
 * GET /app/sse-global: everything that happens to the user outside the answers of their own
 * messages. Resumes after `last_event_id` (or the "Last-Event-ID" header); keep-alives are
 * `{"ts": …}` objects without an id. Framing, stalls and cuts are switched through /__control.
 */
import { setTimeout as sleep } from 'node:timers/promises';
import { Hono } from 'hono';
import { type Deps, type Env, invalid, queryInt } from '../http.ts';
import { type GlobalConnection, type LoggedEvent, frame } from '../chat/events.ts';
import { requireUser } from './account.ts';

const DEFAULT_TIMEOUT_S = 600;
const MAX_TIMEOUT_S = 3600;
// Long enough that the pieces of a split event reach the client as separate reads.
const SPLIT_PAUSE_MS = 5;

export function globalStreamRoutes(deps: Deps) {
  const { events } = deps;
  const app = new Hono<Env>();
  app.use('/sse-global', requireUser(deps, { allowQuery: true }));

  app.get('/sse-global', (c) => {
    const timeout = queryInt(c.req.query('timeout')) ?? DEFAULT_TIMEOUT_S;
    if (!(timeout >= 1 && timeout <= MAX_TIMEOUT_S)) return invalid(c, { timeout: [`The timeout must be between 1 and ${MAX_TIMEOUT_S} seconds.`] });
    const resumeFrom = c.req.query('last_event_id') ?? c.req.header('last-event-id');
    const lastId = queryInt(resumeFrom);
    if (Number.isNaN(lastId)) return invalid(c, { last_event_id: ['The last event id must be a whole number.'] });
    const userId = c.get('user').id;

    const encoder = new TextEncoder();
    let stop = () => {};
    // Cleared when the stream ends, is cut, or the client goes away.
    let open = true;
    // Set when the client went away.
    let gone = false;
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        let writing: Promise<void> = Promise.resolve();
        let stalled: LoggedEvent[] = [];

        // One event's pieces go out in order, and before the next event's.
        const write = (id: number | null, payload: unknown, raw: boolean) => {
          const pieces = frame(id, payload, raw, events.settings.framing);
          writing = writing
            .then(async () => {
              for (const [i, piece] of pieces.entries()) {
                if (i > 0) await sleep(SPLIT_PAUSE_MS);
                if (!open) return;
                controller.enqueue(encoder.encode(piece));
              }
            })
            // The client may go between two pieces; nothing is left to write to then.
            .catch(() => {});
        };
        const finish = (how: 'close' | 'drop') => {
          if (!open) return;
          open = false;
          stop();
          if (how === 'close') return controller.close();
          // An error throws away what is still queued: cut once the writes before it went out.
          void writing.then(async () => {
            for (let turns = 0; turns < 1000 && (controller.desiredSize ?? 1) <= 0 && !gone; turns++) await new Promise(setImmediate);
            if (!gone) controller.error(new Error('global stream dropped on purpose'));
          });
        };
        const connection: GlobalConnection = {
          userId,
          deliver(event) {
            if (events.isStalled()) stalled.push(event);
            else write(event.id, event.payload, event.raw);
          },
          drop: () => finish('drop'),
          resume() {
            const waiting = stalled;
            stalled = [];
            for (const event of waiting) write(event.id, event.payload, event.raw);
          },
        };

        const keepAlive = setInterval(() => {
          if (!events.isStalled()) write(null, { ts: Date.now() }, false);
        }, events.settings.keepAliveMs);
        const timer = setTimeout(() => finish('close'), timeout * 1000);
        const remove = events.add(connection);
        stop = () => {
          clearInterval(keepAlive);
          clearTimeout(timer);
          remove();
        };

        write(null, { status: 'connected', last_event_id: lastId ?? null }, false);
        if (lastId !== undefined) for (const event of events.since(userId, lastId)) connection.deliver(event);
      },
      cancel() {
        gone = true;
        open = false;
        stop();
      },
    });
    return c.body(body, 200, {
      'Content-Type': 'text/event-stream; charset=utf-8',
      'Cache-Control': 'no-cache',
      'X-Accel-Buffering': 'no',
    });
  });

  return app;
}
