/**
 * GET /app/sse-stream?uuid={message hash}: the answers to one message as server-sent events. A
 * stream that attaches late is first told the answers as they stand; it ends once no answer of the
 * message is pending, after `timeout` seconds, or when the client goes. Faults switched on through
 * /__control/stream-fault cut, end or refuse the next streams; the answers go on regardless.
 */
import { Hono } from 'hono';
import { type Deps, type Env, invalid, notFound, queryInt } from '../http.ts';
import type { StreamEvent } from '../chat/generation.ts';
import { requireUser } from './account.ts';

const DEFAULT_TIMEOUT_S = 300;
const MAX_TIMEOUT_S = 3600;

export function streamRoutes(deps: Deps) {
  const { chats, generation, faults } = deps;
  const app = new Hono<Env>();
  app.use('/sse-stream', requireUser(deps, { allowQuery: true }));

  app.get('/sse-stream', (c) => {
    const hash = c.req.query('uuid');
    if (!hash) return invalid(c, { uuid: ['The uuid field is required.'] });
    const found = chats.findBlock(hash);
    if (!found || !chats.chatFor(c.get('user').id, found.chat.id)) return notFound(c, 'Message not found.');
    const timeout = queryInt(c.req.query('timeout')) ?? DEFAULT_TIMEOUT_S;
    if (!(timeout >= 1 && timeout <= MAX_TIMEOUT_S)) return invalid(c, { timeout: [`The timeout must be between 1 and ${MAX_TIMEOUT_S} seconds.`] });

    const fault = faults.takeStreamFault();
    if (fault?.mode === 'http-401') return c.json({ message: 'Unauthenticated.' }, 401);
    if (fault?.mode === 'http-500') return c.json({ message: 'Injected stream failure 500' }, 500);

    const { block } = found;
    const encoder = new TextEncoder();
    let cleanup = () => {};
    // Set when the client went away.
    let gone = false;
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        let open = true;
        let written = 0;
        const write = (chunk: string) => controller.enqueue(encoder.encode(chunk));
        const close = () => {
          if (!open) return;
          open = false;
          cleanup();
          controller.close();
        };
        const strike = (): boolean => {
          if (!fault || written < fault.afterEvents) return false;
          open = false;
          cleanup();
          if (fault.mode === 'drop') {
            // An error throws away what is still queued: cut only once the events before it went out.
            const cut = (turns: number) => {
              if (gone || turns === 0 || (controller.desiredSize ?? 0) > 0) setImmediate(() => gone || controller.error(new Error('stream dropped on purpose')));
              else setImmediate(() => cut(turns - 1));
            };
            cut(1000);
          } else {
            if (fault.mode === 'unauthorized') write(`data: ${JSON.stringify({ message: 'Unauthorized' })}\n\n`);
            controller.close();
          }
          return true;
        };
        const send = (event: StreamEvent) => {
          if (!open || strike()) return;
          write(`data: ${JSON.stringify({ ...event, message_hash: hash })}\n\n`);
          written++;
          strike();
        };

        const heartbeat = setInterval(() => open && write('event: heartbeat\ndata: {}\n\n'), generation.settings.heartbeatMs);
        const timer = setTimeout(close, timeout * 1000);
        let unsubscribe = () => {};
        cleanup = () => {
          clearInterval(heartbeat);
          clearTimeout(timer);
          unsubscribe();
        };

        write(`event: connection\ndata: ${JSON.stringify({ status: 'connected', uuid: hash })}\n\n`);
        if (strike()) return;
        for (const event of generation.replay(block)) send(event);
        if (!open) return;
        if (!chats.hasPendingAnswers(block)) return close();
        unsubscribe = generation.subscribe(hash, (event) => (event === 'end' ? close() : send(event)));
      },
      cancel() {
        gone = true;
        cleanup();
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
