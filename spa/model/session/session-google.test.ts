// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getStoredTokens } from '@/lib/token-store';
import {
  BROWSER_STATE_KEY,
  completeOAuthCallback,
  consumeDesktopOAuthRedirect,
  DESKTOP_PENDING_KEY,
  PENDING_MAX_AGE_MS,
  startGoogleSignIn,
} from './session-google';

const NOW = 1_800_000_000_000;

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  window.history.replaceState(null, '', '/');
});
afterEach(() => {
  delete window.__QUORBLE_INTERNALS__;
});

describe('startGoogleSignIn', () => {
  it('in the desktop host: native redirect address, state "desktop", and a pending mark', () => {
    window.__QUORBLE_INTERNALS__ = {};
    const navigate = vi.fn();
    startGoogleSignIn(navigate);
    const url = new URL(navigate.mock.calls[0]![0] as string);
    expect(url.searchParams.get('state')).toBe('desktop');
    expect(url.searchParams.get('redirect_uri')).toMatch(/\/app\/api\/auth\/google\/native-callback$/);
    expect(Object.fromEntries(url.searchParams)).toMatchObject({
      response_type: 'code',
      scope: 'openid email profile',
      access_type: 'offline',
      prompt: 'consent',
    });
    expect(localStorage.getItem(DESKTOP_PENDING_KEY)).not.toBeNull();
  });

  it('in a browser: back to this page origin\'s callback, with a fresh state kept for the callback', () => {
    const navigate = vi.fn();
    startGoogleSignIn(navigate);
    startGoogleSignIn(navigate);
    const [first, second] = navigate.mock.calls.map(([u]) => new URL(u as string));
    expect(first!.searchParams.get('redirect_uri')).toBe(`${window.location.origin}/oauth/callback`);
    expect(first!.searchParams.get('state')).toMatch(/^google\./);
    expect(second!.searchParams.get('state')).not.toBe(first!.searchParams.get('state'));
    expect(sessionStorage.getItem(BROWSER_STATE_KEY)).toBe(second!.searchParams.get('state'));
  });
});

describe('consumeDesktopOAuthRedirect', () => {
  const arrive = (query: string) => window.history.replaceState(null, '', `/${query}`);

  it('stores tokens without expires_in for 3600 s and removes the query', () => {
    localStorage.setItem(DESKTOP_PENDING_KEY, String(NOW - 5_000));
    arrive('?access_token=at1&refresh_token=rt1');
    expect(consumeDesktopOAuthRedirect(NOW)).toBe('signed-in');
    expect(getStoredTokens().accessToken).toBe('at1');
    expect(getStoredTokens().refreshToken).toBe('rt1');
    expect(getStoredTokens().expiresAt! - Date.now()).toBeGreaterThan(3_590_000);
    expect(getStoredTokens().expiresAt! - Date.now()).toBeLessThanOrEqual(3_600_000);
    expect(window.location.search).toBe('');
    expect(localStorage.getItem(DESKTOP_PENDING_KEY)).toBeNull();
  });

  it.each([
    ['no sign-in was started here', null],
    ['the sign-in was started too long ago', String(NOW - PENDING_MAX_AGE_MS - 1)],
  ])('refuses the tokens when %s, and still removes them from the address', (_, pending) => {
    if (pending !== null) localStorage.setItem(DESKTOP_PENDING_KEY, pending);
    arrive('?access_token=evil&refresh_token=evil&expires_in=60');
    expect(consumeDesktopOAuthRedirect(NOW)).toBe('refused');
    expect(getStoredTokens().accessToken).toBeNull();
    expect(window.location.search).toBe('');
  });

  it('reports an error answer with control characters blanked', () => {
    localStorage.setItem(DESKTOP_PENDING_KEY, String(NOW));
    arrive(`?error=access_denied&error_description=${encodeURIComponent('no\u0007way\nout')}`);
    const onError = vi.fn();
    expect(consumeDesktopOAuthRedirect(NOW, onError)).toBe('failed');
    expect(onError).toHaveBeenCalledWith('no way out');
  });

  it('leaves an ordinary address alone', () => {
    arrive('?tab=files');
    expect(consumeDesktopOAuthRedirect(NOW)).toBe('none');
    expect(window.location.search).toBe('?tab=files');
  });
});

describe('completeOAuthCallback', () => {
  const refreshProfile = vi.fn(async () => null);
  let exchange: ReturnType<typeof vi.fn<(code: string, redirectUri: string) => Promise<unknown>>>;
  const deps = () => ({ refreshProfile, exchange, origin: 'http://127.0.0.1:5173' });
  // Each test uses its own codes: a page view handles one address once.
  let n = 0;
  const code = () => `code-${++n}-${Math.random()}`;

  beforeEach(() => {
    exchange = vi.fn(async (_code: string, _redirectUri: string): Promise<unknown> => undefined);
    sessionStorage.setItem(BROWSER_STATE_KEY, 'google.s1');
  });

  it('exchanges a code once per browser session, with the callback address', async () => {
    const c = code();
    expect(await completeOAuthCallback(`?code=${c}&state=google.s1`, deps())).toEqual({ kind: 'done' });
    expect(exchange).toHaveBeenCalledWith(c, 'http://127.0.0.1:5173/oauth/callback');
    expect(refreshProfile).toHaveBeenCalled();
    // the same code again (another page load of the same callback address)
    expect(await completeOAuthCallback(`?state=google.s1&code=${c}`, deps())).toEqual({ kind: 'done' });
    expect(exchange).toHaveBeenCalledTimes(1);
  });

  it('one page view handles its address once, however often the screen asks', async () => {
    const search = `?code=${code()}&state=google.s1`;
    const [a, b] = await Promise.all([completeOAuthCallback(search, deps()), completeOAuthCallback(search, deps())]);
    expect(a).toEqual({ kind: 'done' });
    expect(b).toBe(a);
    expect(exchange).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['another state', 'google.other'],
    ['no state', null],
  ])('refuses a code that comes with %s', async (_, state) => {
    const search = `?code=${code()}${state ? `&state=${state}` : ''}`;
    expect(await completeOAuthCallback(search, deps())).toEqual({ kind: 'refused' });
    expect(exchange).not.toHaveBeenCalled();
  });

  it('refuses a code when this browser started no sign-in', async () => {
    sessionStorage.clear();
    expect(await completeOAuthCallback(`?code=${code()}&state=google.s1`, deps())).toEqual({ kind: 'refused' });
  });

  it('shows the error description cleaned and cut to 500 characters', async () => {
    const long = `bad\u0000thing${'x'.repeat(600)}`;
    const outcome = await completeOAuthCallback(`?error=access_denied&error_description=${encodeURIComponent(long)}&n=${code()}`, deps());
    expect(outcome).toEqual({ kind: 'failed', detail: `bad thing${'x'.repeat(491)}` });
  });

  it('without a code says so', async () => {
    expect(await completeOAuthCallback(`?state=google.s1&n=${code()}`, deps())).toEqual({ kind: 'missing-code' });
  });

  it('a failed exchange shows its message', async () => {
    exchange.mockRejectedValue(new Error('Invalid or expired authorization code.'));
    expect(await completeOAuthCallback(`?code=${code()}&state=google.s1`, deps())).toEqual({
      kind: 'failed',
      detail: 'Invalid or expired authorization code.',
    });
  });
});
