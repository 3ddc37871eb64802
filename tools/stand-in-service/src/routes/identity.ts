/**
 * The identity server's OpenID Connect token endpoint, password grant only, answering the way the
 * identity server does: a token answer, or `error` with `error_description`.
 */
import { Hono } from 'hono';
import type { Deps } from '../http.ts';
import { verifyPassword } from '../passwords.ts';
import { checkTotp } from '../totp.ts';

export const REALM = 'quorble';
export const CLIENT_ID = 'quorble-api';

export function identityRoutes({ store }: Deps) {
  const app = new Hono();

  app.post('/realms/:realm/protocol/openid-connect/token', async (c) => {
    if (c.req.param('realm') !== REALM) return c.json({ error: 'Realm does not exist' }, 404);
    const type = c.req.header('content-type') ?? '';
    if (!type.startsWith('application/x-www-form-urlencoded')) {
      return c.json({ error: 'invalid_request', error_description: 'Form-encoded body expected' }, 400);
    }
    const form = new URLSearchParams(await c.req.text());
    if (form.get('client_id') !== CLIENT_ID) {
      return c.json({ error: 'unauthorized_client', error_description: 'Invalid client or Invalid client credentials' }, 401);
    }
    if (form.get('grant_type') !== 'password') {
      return c.json({ error: 'unsupported_grant_type', error_description: 'Unsupported grant_type' }, 400);
    }
    const scopes = (form.get('scope') ?? '').split(' ');
    if (!scopes.includes('openid')) {
      return c.json({ error: 'invalid_scope', error_description: 'Invalid scopes: ' + (form.get('scope') ?? '') }, 400);
    }

    const refused = () => c.json({ error: 'invalid_grant', error_description: 'Invalid user credentials' }, 401);
    const user = store.findByEmail(form.get('username') ?? '');
    if (!user || !verifyPassword(form.get('password') ?? '', user.passwordHash)) return refused();
    if (user.totpSecret) {
      const code = form.get('totp');
      if (!code) {
        store.noteSecondFactorAsked(user);
        return refused();
      }
      if (!checkTotp(user.totpSecret, code.trim())) return refused();
    }
    if (!user.emailVerified) {
      return c.json({ error: 'invalid_grant', error_description: 'Account is not fully set up' }, 400);
    }
    user.secondFactorAskedAt = null;
    return c.json(store.issueTokens(user));
  });

  return app;
}
