/**
 * Google sign-in, both halves: a stand-in of Google's authorization page (pick an account, get
 * sent back with a code) and the service's endpoints that turn that code into tokens.
 */
import { Hono } from 'hono';
import { jsonBody, text, type Deps } from '../http.ts';
import { isAllowedOrigin } from '../origins.ts';
import { GOOGLE_ACCOUNTS, type Store } from '../store.ts';

export const GOOGLE_AUTHORIZE_PATH = '/google/o/oauth2/v2/auth';
export const NATIVE_CALLBACK_PATH = '/app/api/auth/google/native-callback';
/**
 * The state that the desktop client sends with the native redirect address: "desktop", or
 * "desktop." and a value of the client's own, which comes back with the tokens so that the client
 * can tell its own sign-in from any other.
 */
export const DESKTOP_STATE = 'desktop';
const isDesktopState = (state: string | undefined): state is string =>
  state === DESKTOP_STATE || (state?.startsWith(`${DESKTOP_STATE}.`) ?? false);

function escapeHtml(value: string): string {
  return value.replace(/[&<>"']/g, (ch) => `&#${ch.charCodeAt(0)};`);
}

function userForGoogle(store: Store, email: string) {
  const existing = store.findByEmail(email);
  if (existing) {
    // Google has verified the address, so an account waiting for verification is verified now.
    existing.emailVerified = true;
    return existing;
  }
  const account = GOOGLE_ACCOUNTS.find((a) => a.email === email);
  const [first = '', ...rest] = (account?.name ?? email).split(' ');
  return store.addUser({ email, emailVerified: true, firstName: first, lastName: rest.join(' ') });
}

export function googleRoutes(deps: Deps) {
  const { store, options } = deps;
  const app = new Hono();
  const nativeCallback = () => deps.apiOrigin() + NATIVE_CALLBACK_PATH;

  // Google refuses redirect addresses that were not registered for the client; so does this page.
  const redirectAllowed = (uri: string): boolean => {
    if (uri === nativeCallback()) return true;
    try {
      const url = new URL(uri);
      return url.pathname === '/oauth/callback' && !url.search && !url.hash && isAllowedOrigin(url.origin, options.extraOrigins);
    } catch {
      return false;
    }
  };

  const backTo = (redirectUri: string, params: Record<string, string>) => {
    const url = new URL(redirectUri);
    for (const [key, value] of Object.entries(params)) url.searchParams.set(key, value);
    return url.toString();
  };

  const checkRequest = (q: Record<string, string | undefined>): string | null => {
    if (q.client_id !== options.googleClientId) return 'invalid_client: The OAuth client was not found.';
    if (!q.redirect_uri || !redirectAllowed(q.redirect_uri)) return 'redirect_uri_mismatch: The redirect address is not registered.';
    if (q.response_type !== 'code') return 'unsupported_response_type';
    if (!(q.scope ?? '').split(' ').includes('openid')) return 'invalid_scope';
    return null;
  };

  app.get(GOOGLE_AUTHORIZE_PATH, (c) => {
    const q = c.req.query();
    const problem = checkRequest(q);
    if (problem) return c.html(`<!doctype html><title>Error</title><h1>Sign-in error</h1><p>${escapeHtml(problem)}</p>`, 400);
    const hidden = ['client_id', 'redirect_uri', 'state']
      .map((name) => `<input type="hidden" name="${name}" value="${escapeHtml(q[name] ?? '')}">`)
      .join('');
    const accounts = GOOGLE_ACCOUNTS.map(
      (a) => `<button type="submit" name="account" value="${escapeHtml(a.email)}">${escapeHtml(a.name)} &lt;${escapeHtml(a.email)}&gt;</button>`,
    ).join('');
    return c.html(`<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Sign in with Google (stand-in)</title>
<style>body{font:16px system-ui;max-width:28rem;margin:4rem auto}button{display:block;width:100%;margin:.5rem 0;padding:.75rem;font:inherit}</style>
</head><body><h1>Choose an account</h1><p>to continue to Quorble</p>
<form method="post" action="${GOOGLE_AUTHORIZE_PATH}/approve">${hidden}${accounts}
<button type="submit" name="cancel" value="1">Cancel</button></form></body></html>`);
  });

  app.post(`${GOOGLE_AUTHORIZE_PATH}/approve`, async (c) => {
    const form = Object.fromEntries(new URLSearchParams(await c.req.text()));
    const problem = checkRequest({ ...form, response_type: 'code', scope: 'openid' });
    if (problem) return c.html(`<!doctype html><title>Error</title><p>${escapeHtml(problem)}</p>`, 400);
    const redirectUri = form.redirect_uri!;
    const state = form.state ?? '';
    if (form.cancel || !GOOGLE_ACCOUNTS.some((a) => a.email === form.account)) {
      return c.redirect(backTo(redirectUri, { error: 'access_denied', state }), 302);
    }
    const code = store.issueGoogleCode(form.account!, redirectUri);
    return c.redirect(backTo(redirectUri, { code, state }), 302);
  });

  app.post('/app/api/auth/google', async (c) => {
    const body = await jsonBody(c);
    const email = store.takeGoogleCode(text(body.code), text(body.redirect_uri));
    if (!email) return c.json({ message: 'Invalid or expired authorization code.' }, 400);
    return c.json(store.issueTokens(userForGoogle(store, email)));
  });

  // Google sends the desktop web view here; the service finishes the exchange and hands the tokens
  // to the client's start page, which takes them from its address.
  app.get(NATIVE_CALLBACK_PATH, (c) => {
    c.header('Cache-Control', 'no-store');
    c.header('Referrer-Policy', 'no-referrer');
    const q = c.req.query();
    const state = q.state ?? '';
    const fail = (error: string, description: string) =>
      c.redirect(backTo(options.nativeReturnUrl, { error, error_description: description, state }), 302);
    if (q.error) return fail(q.error, q.error_description ?? 'Google sign-in was cancelled.');
    if (!isDesktopState(q.state)) return fail('invalid_state', 'The sign-in request was not started by the desktop client.');
    const email = store.takeGoogleCode(q.code ?? '', nativeCallback());
    if (!email) return fail('invalid_grant', 'Invalid or expired authorization code.');
    const tokens = store.issueTokens(userForGoogle(store, email));
    return c.redirect(
      backTo(options.nativeReturnUrl, {
        access_token: tokens.access_token,
        refresh_token: tokens.refresh_token,
        expires_in: String(tokens.expires_in),
        state,
      }),
      302,
    );
  });

  return app;
}
