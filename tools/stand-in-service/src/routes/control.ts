/**
 * Switches for tests: reset to the seeded state, inject failures, delays and held answers, force
 * token expiry, read the mails that were "sent" and the requests that came in.
 */
import { Hono } from 'hono';
import type { FaultRule } from '../faults.ts';
import { jsonBody, type Deps } from '../http.ts';
import { currentTotp } from '../totp.ts';

export function controlRoutes({ store, faults }: Deps) {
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
    faults.reset();
    store.reset();
    return c.json({ ok: true });
  });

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
    return c.json({ accessTokenTtl: store.accessTtlSeconds, refreshTokenTtl: store.refreshTtlSeconds });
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
