/** The service's "/app/api/auth" endpoints: registration, e-mail verification, password reset, refresh. */
import { Hono } from 'hono';
import { EMAIL_PATTERN, MIN_PASSWORD_LENGTH, invalid, jsonBody, text, type Deps } from '../http.ts';
import { hashPassword } from '../passwords.ts';

export function authRoutes(deps: Deps) {
  const { store } = deps;
  const app = new Hono();

  app.post('/register', async (c) => {
    const body = await jsonBody(c);
    const email = text(body.email).trim();
    const password = text(body.password);
    const errors: Record<string, string[]> = {};
    if (!EMAIL_PATTERN.test(email)) errors.email = ['Enter a valid e-mail address.'];
    else if (store.findByEmail(email)) errors.email = ['The email has already been taken.'];
    if (password.length < MIN_PASSWORD_LENGTH) errors.password = [`The password must be at least ${MIN_PASSWORD_LENGTH} characters.`];
    else if (password !== text(body.password_confirmation)) errors.password = ['The password confirmation does not match.'];
    if (!text(body.first_name).trim()) errors.first_name = ['The first name field is required.'];
    if (Object.keys(errors).length) return invalid(c, errors);

    const user = store.addUser({
      email,
      passwordHash: hashPassword(password),
      firstName: text(body.first_name).trim(),
      lastName: text(body.last_name).trim(),
    });
    store.sendVerification(user, deps.apiOrigin());
    return c.json({ message: 'Registered. Check your e-mail to verify the account.' }, 201);
  });

  // One answer whether or not the address is known or already verified, so it tells nothing about accounts.
  app.post('/resend-verification', async (c) => {
    const email = text((await jsonBody(c)).email).trim();
    if (!EMAIL_PATTERN.test(email)) return invalid(c, { email: ['Enter a valid e-mail address.'] });
    const user = store.findByEmail(email);
    if (user && !user.emailVerified) store.sendVerification(user, deps.apiOrigin());
    return c.json({ message: 'If the account waits for verification, a new link is on its way.' });
  });

  // The link in the verification mail: verifies, then lands on the client's page.
  app.get('/email/verify', (c) => {
    const user = store.verifyEmail(c.req.query('email') ?? '', c.req.query('token') ?? '');
    if (!user) return c.json({ message: 'This verification link is invalid or has expired.' }, 400);
    return c.redirect(`${deps.clientOrigin()}/email-verified`, 302);
  });

  app.post('/forgot-password', async (c) => {
    const email = text((await jsonBody(c)).email).trim();
    if (!EMAIL_PATTERN.test(email)) return invalid(c, { email: ['Enter a valid e-mail address.'] });
    const wait = store.resetWait(email);
    if (wait > 0) {
      c.header('Retry-After', String(wait));
      return c.json({ message: 'Too many requests.', retry_after: wait }, 429);
    }
    store.sendPasswordReset(email, deps.clientOrigin());
    return c.json({ message: 'If the address is registered, a reset link is on its way.' });
  });

  app.post('/reset-password', async (c) => {
    const body = await jsonBody(c);
    const password = text(body.password);
    if (password.length < MIN_PASSWORD_LENGTH) {
      return invalid(c, { password: [`The password must be at least ${MIN_PASSWORD_LENGTH} characters.`] });
    }
    if (password !== text(body.password_confirmation)) {
      return invalid(c, { password: ['The password confirmation does not match.'] });
    }
    const user = store.takeResetToken(text(body.email), text(body.token));
    if (!user) return c.json({ message: 'This password reset token is invalid.' }, 422);
    user.passwordHash = hashPassword(password);
    // Whoever held the old password is signed out everywhere.
    store.endSessions(user.id);
    return c.json({ message: 'Your password has been reset.' });
  });

  app.post('/refresh-token', async (c) => {
    const refreshToken = text((await jsonBody(c)).refresh_token);
    if (!refreshToken) return c.json({ error: 'invalid_request', error_description: 'Missing refresh_token' }, 400);
    const answer = store.rotate(refreshToken);
    if (!answer) return c.json({ error: 'invalid_grant', error_description: 'Token is not active' }, 401);
    return c.json(answer);
  });

  app.post('/two-factor/check', async (c) => {
    const email = text((await jsonBody(c)).email);
    return c.json({ data: { required: store.secondFactorPending(email) } });
  });

  return app;
}
