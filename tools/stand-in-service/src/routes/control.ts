/**
 * Switches for tests: reset to the seeded state, inject failures, delays and held answers, force
 * token expiry, read the mails that were "sent" and the requests that came in.
 */
import { Hono } from 'hono';
import { seedBulk } from '../chat/seed.ts';
import type { GenerationSettings } from '../chat/generation.ts';
import { FRAMINGS, type Framing } from '../chat/events.ts';
import { STREAM_FAULT_MODES, type FaultRule, type StreamFaultMode } from '../faults.ts';
import { jsonBody, type Deps } from '../http.ts';
import type { LocalCompletion } from './sending.ts';
import { currentTotp } from '../totp.ts';

const MAX_BULK_CHATS = 100_000;
const MAX_BULK_MESSAGES = 200_000;

const wholeIn = (value: unknown, min: number, max: number): value is number =>
  typeof value === 'number' && Number.isInteger(value) && value >= min && value <= max;

export function controlRoutes(deps: Deps, localCompletions: LocalCompletion[]) {
  const { store, faults, chats, generation, events } = deps;
  const app = new Hono();

  // A JSON content type makes a cross-site form post impossible and a cross-origin fetch need a
  // preflight, which only the client's own origins pass.
  app.use('*', async (c, next) => {
    if (c.req.method !== 'GET' && !(c.req.header('content-type') ?? '').startsWith('application/json')) {
      return c.json({ message: 'Control requests carry a JSON body.' }, 415);
    }
    await next();
  });

  app.post('/reset', (c) => {
    deps.reset();
    return c.json({ ok: true });
  });

  app.post('/seed-bulk', async (c) => {
    const body = await jsonBody(c);
    const count = body.chats ?? 0;
    const messages = body.messagesInChat ?? 0;
    if (!wholeIn(count, 0, MAX_BULK_CHATS) || !wholeIn(messages, 0, MAX_BULK_MESSAGES)) {
      return c.json({ message: `"chats" must be a whole number up to ${MAX_BULK_CHATS}, "messagesInChat" up to ${MAX_BULK_MESSAGES}.` }, 400);
    }
    const ada = store.findByEmail('ada@quorble.test');
    if (!ada) return c.json({ message: 'The seeded account is gone.' }, 409);
    const bulk = seedBulk(chats, ada.id, count, messages);
    return c.json({ chats: count, bulkChatId: bulk.id, messagesInChat: messages });
  });

  app.post('/generation', async (c) => {
    const body = await jsonBody(c);
    for (const key of ['wordMs', 'slowDelayMs', 'statusMs', 'heartbeatMs'] as const satisfies readonly (keyof GenerationSettings)[]) {
      const value = body[key];
      if (value === undefined) continue;
      if (!wholeIn(value, key === 'heartbeatMs' ? 10 : 0, 3_600_000)) return c.json({ message: `"${key}" must be a whole number of milliseconds.` }, 400);
      generation.settings[key] = value;
    }
    if (body.paused !== undefined) {
      if (typeof body.paused !== 'boolean') return c.json({ message: '"paused" must be true or false.' }, 400);
      if (body.paused) generation.pause();
      else generation.resume();
    }
    return c.json({ ...generation.settings, paused: generation.paused });
  });

  app.post('/stream-fault', async (c) => {
    const body = await jsonBody(c);
    if (!STREAM_FAULT_MODES.includes(body.mode as StreamFaultMode)) return c.json({ message: `"mode" must be one of ${STREAM_FAULT_MODES.join(', ')}.` }, 400);
    const fault = {
      mode: body.mode as StreamFaultMode,
      afterEvents: wholeIn(body.afterEvents, 0, 1_000_000) ? body.afterEvents : 1,
      times: wholeIn(body.times, 0, 1_000_000) ? body.times : 1,
    };
    faults.addStreamFault(fault);
    return c.json({ ok: true, fault });
  });

  app.post('/slow-send', async (c) => {
    const body = await jsonBody(c);
    if (!wholeIn(body.delayMs, 1, 600_000)) return c.json({ message: '"delayMs" must be a whole number of milliseconds.' }, 400);
    const delay = { delayMs: body.delayMs, times: wholeIn(body.times, 0, 1_000_000) ? body.times : 1 };
    faults.addSendDelay(delay);
    return c.json({ ok: true, delay });
  });

  app.get('/global-stream', (c) => c.json({ ...events.settings, open: events.openCount(), stalled: events.isStalled() }));

  app.post('/global-stream', async (c) => {
    const body = await jsonBody(c);
    if (body.keepAliveMs !== undefined) {
      if (!wholeIn(body.keepAliveMs, 10, 3_600_000)) return c.json({ message: '"keepAliveMs" must be a whole number of milliseconds.' }, 400);
      events.settings.keepAliveMs = body.keepAliveMs;
    }
    if (body.framing !== undefined) {
      if (!FRAMINGS.includes(body.framing as Framing)) return c.json({ message: `"framing" must be one of ${FRAMINGS.join(', ')}.` }, 400);
      events.settings.framing = body.framing as Framing;
    }
    return c.json(events.settings);
  });

  app.post('/global-stream/drop', (c) => c.json({ dropped: events.dropAll() }));

  app.post('/global-stream/stall', async (c) => {
    const ms = (await jsonBody(c)).ms;
    if (!wholeIn(ms, 0, 600_000)) return c.json({ message: '"ms" must be a whole number of milliseconds (0 ends a stall).' }, 400);
    events.stall(ms);
    return c.json({ ok: true, ms });
  });

  // Any event, also one the client cannot handle: `event` is sent as JSON, `raw` as it is.
  app.post('/global-event', async (c) => {
    const body = await jsonBody(c);
    const user = store.findByEmail(typeof body.to === 'string' ? body.to : '');
    if (!user) return c.json({ message: '"to" must be the e-mail address of an account.' }, 400);
    if (typeof body.raw === 'string') return c.json({ id: events.publish(user.id, body.raw, true).id });
    if (body.event === undefined) return c.json({ message: 'Give "event" (any JSON) or "raw" (a text).' }, 400);
    return c.json({ id: events.publish(user.id, body.event).id });
  });

  app.get('/global-events', (c) => {
    const user = store.findByEmail(c.req.query('to') ?? '');
    if (!user) return c.json({ message: '"to" must be the e-mail address of an account.' }, 400);
    return c.json({ events: events.events(user.id).map((e) => ({ id: e.id, payload: e.payload })) });
  });

  app.get('/local-completions', (c) => c.json({ completions: localCompletions }));

  app.post('/fail', async (c) => {
    const body = await jsonBody(c);
    if (typeof body.path !== 'string' || !body.path.startsWith('/')) return c.json({ message: '"path" must start with "/".' }, 400);
    const rule: FaultRule = { path: body.path, times: typeof body.times === 'number' ? body.times : 1 };
    if (typeof body.method === 'string') rule.method = body.method;
    if (typeof body.status === 'number') rule.status = body.status;
    if (body.body !== undefined) rule.body = body.body;
    if (typeof body.delayMs === 'number') rule.delayMs = body.delayMs;
    if (body.hold === true) rule.hold = true;
    faults.add(rule);
    return c.json({ ok: true, rule });
  });

  app.post('/release', async (c) => {
    const path = (await jsonBody(c)).path;
    return c.json({ released: faults.release(typeof path === 'string' ? path : undefined) });
  });

  app.get('/held', (c) => c.json({ count: faults.heldCount(c.req.query('path')) }));

  app.get('/requests', (c) => c.json({ requests: faults.log }));
  app.delete('/requests', (c) => {
    faults.log = [];
    return c.json({ ok: true });
  });

  app.post('/tokens/expire', (c) => c.json({ expired: store.expireAccessTokens() }));
  app.post('/tokens/revoke', (c) => c.json({ revoked: store.revokeRefreshTokens() }));

  app.post('/config', async (c) => {
    const body = await jsonBody(c);
    if (typeof body.accessTokenTtl === 'number' && body.accessTokenTtl > 0) store.accessTtlSeconds = body.accessTokenTtl;
    if (typeof body.refreshTokenTtl === 'number' && body.refreshTokenTtl > 0) store.refreshTtlSeconds = body.refreshTokenTtl;
    if (wholeIn(body.uploadLimitBytes, 1, 1024 ** 3)) chats.uploadLimitBytes = body.uploadLimitBytes;
    return c.json({ accessTokenTtl: store.accessTtlSeconds, refreshTokenTtl: store.refreshTtlSeconds, uploadLimitBytes: chats.uploadLimitBytes });
  });

  app.get('/outbox', (c) => {
    const to = c.req.query('to')?.toLowerCase();
    return c.json({ mails: store.outbox.filter((m) => !to || m.to.toLowerCase() === to) });
  });

  // What an authenticator app would show now, for the active secret or the one being set up.
  app.get('/totp', (c) => {
    const user = store.findByEmail(c.req.query('email') ?? '');
    const secret = user?.totpSecret ?? user?.pendingTotpSecret;
    if (!secret) return c.json({ message: 'No two-factor secret for that address.' }, 404);
    return c.json({ code: currentTotp(secret) });
  });

  app.get('/users', (c) =>
    c.json({
      users: [...store.users.values()].map((u) => ({
        id: u.id,
        email: u.email,
        nickname: u.nickname,
        email_verified: u.emailVerified,
        two_factor: u.totpSecret !== null,
      })),
    }),
  );

  return app;
}
