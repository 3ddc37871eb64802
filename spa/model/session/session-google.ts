/**
 * Google sign-in around the session: starting it (desktop host or browser), taking the tokens that
 * the desktop redirect puts into the start page's address, and the browser's callback page.
 *
 * Tokens or a code in an address are only taken when this client started a Google sign-in shortly
 * before (and, for a code, with the same `state`); otherwise a crafted link could sign the user in
 * to someone else's account.
 */
import { exchangeGoogleCodeForKeycloakTokens, getGoogleAuthorizationUrl, NATIVE_REDIRECT_URI } from '@/api/auth-google';
import { storeTokenAnswer } from '@/api/auth';
import { messageOf } from '@/api/auth-errors';
import { isDesktopHost } from '@/host/bridge';
import { readItem, removeItem, writeItem } from '@/lib/storage';

/** Set (with the time) when the desktop host leaves for Google; the page that comes back checks it. */
export const DESKTOP_PENDING_KEY = '@quorble/google-sign-in-pending';
/** The `state` of a browser sign-in, kept in the per-session storage until the callback page. */
export const BROWSER_STATE_KEY = '@quorble/google-sign-in-state';
export const HANDLED_CODE_PREFIX = 'oauth_handled_';
export const DESKTOP_STATE = 'desktop';
export const PENDING_MAX_AGE_MS = 15 * 60_000;
export const CALLBACK_PATH = '/oauth/callback';

// The per-session storage, as defensive as the persistent one: absent or refused means "nothing kept".
const sessionItems = {
  get(key: string): string | null {
    try {
      return sessionStorage.getItem(key);
    } catch {
      return null;
    }
  },
  set(key: string, value: string): void {
    try {
      sessionStorage.setItem(key, value);
    } catch {
      // Not kept: the callback will then refuse the code, which is the safe side.
    }
  },
  remove(key: string): void {
    try {
      sessionStorage.removeItem(key);
    } catch {
      // Nothing to undo.
    }
  },
};

function randomState(): string {
  const bytes = new Uint8Array(16);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

export function pageOrigin(): string {
  return window.location.origin;
}

/** Leaves the page for Google's authorization page. */
export function startGoogleSignIn(navigate: (url: string) => void = (url) => window.location.assign(url)): void {
  if (isDesktopHost()) {
    writeItem(DESKTOP_PENDING_KEY, String(Date.now()));
    navigate(getGoogleAuthorizationUrl(NATIVE_REDIRECT_URI, DESKTOP_STATE));
    return;
  }
  const state = `google.${randomState()}`;
  sessionItems.set(BROWSER_STATE_KEY, state);
  navigate(getGoogleAuthorizationUrl(pageOrigin() + CALLBACK_PATH, state));
}

function takeDesktopPending(now: number): boolean {
  const startedAt = Number.parseInt(readItem(DESKTOP_PENDING_KEY) ?? '', 10);
  removeItem(DESKTOP_PENDING_KEY);
  return Number.isFinite(startedAt) && now - startedAt >= 0 && now - startedAt <= PENDING_MAX_AGE_MS;
}

/** Control characters become blanks and the text is cut, so a crafted address cannot garble the page. */
export function cleanErrorText(text: string): string {
  return text.replace(/[\u0000-\u001f\u007f]/g, ' ').slice(0, 500);
}

export type DesktopRedirectOutcome = 'none' | 'signed-in' | 'refused' | 'failed';

/**
 * Takes the tokens that the desktop Google sign-in hands back in the start page's query. The query
 * leaves the address in every case, so the tokens do not linger in history.
 */
export function consumeDesktopOAuthRedirect(
  now = Date.now(),
  onError: (detail: string) => void = () => undefined,
): DesktopRedirectOutcome {
  const query = new URLSearchParams(window.location.search);
  const accessToken = query.get('access_token');
  const refreshToken = query.get('refresh_token');
  const error = query.get('error');
  const tokens = Boolean(accessToken && refreshToken);
  if (!tokens && !error) return 'none';

  try {
    window.history.replaceState(window.history.state, '', window.location.pathname);
  } catch {
    // The address keeps its query; the tokens are still taken (or refused) below.
  }
  if (!takeDesktopPending(now)) return 'refused';
  if (!tokens) {
    onError(cleanErrorText(query.get('error_description') || error || ''));
    return 'failed';
  }
  storeTokenAnswer({ access_token: accessToken, refresh_token: refreshToken, expires_in: query.get('expires_in') }, '');
  return 'signed-in';
}

export type CallbackOutcome =
  | { kind: 'done' }
  | { kind: 'missing-code' }
  /** The address was not the answer to a sign-in that this page started. */
  | { kind: 'refused' }
  | { kind: 'failed'; detail: string };

export interface CallbackDeps {
  exchange: (code: string, redirectUri: string) => Promise<unknown>;
  refreshProfile: () => Promise<unknown>;
  origin: string;
}

async function handleCallback(search: string, deps: CallbackDeps): Promise<CallbackOutcome> {
  const query = new URLSearchParams(search);
  const expectedState = sessionItems.get(BROWSER_STATE_KEY);
  const error = query.get('error');
  if (error) {
    sessionItems.remove(BROWSER_STATE_KEY);
    return { kind: 'failed', detail: cleanErrorText(query.get('error_description') || error) };
  }
  const refused: CallbackOutcome = { kind: 'refused' };

  const accessToken = query.get('access_token');
  const refreshToken = query.get('refresh_token');
  if (accessToken && refreshToken) {
    const state = query.get('state');
    sessionItems.remove(BROWSER_STATE_KEY);
    if (!expectedState || (state !== null && state !== expectedState)) return refused;
    storeTokenAnswer({ access_token: accessToken, refresh_token: refreshToken, expires_in: query.get('expires_in') }, '');
    await deps.refreshProfile();
    return { kind: 'done' };
  }

  const code = query.get('code');
  if (!code) return { kind: 'missing-code' };
  // Codes work once: one already used in this browser session is not sent again.
  if (sessionItems.get(HANDLED_CODE_PREFIX + code)) return { kind: 'done' };
  sessionItems.remove(BROWSER_STATE_KEY);
  if (!expectedState || query.get('state') !== expectedState) return refused;
  sessionItems.set(HANDLED_CODE_PREFIX + code, '1');
  try {
    await deps.exchange(code, deps.origin + CALLBACK_PATH);
    await deps.refreshProfile();
    return { kind: 'done' };
  } catch (failure) {
    return { kind: 'failed', detail: messageOf(failure, 'Google authentication failed') };
  }
}

// One handling per page view, even when the screen mounts twice.
const handled = new Map<string, Promise<CallbackOutcome>>();

export function completeOAuthCallback(search: string, deps: Partial<CallbackDeps> & Pick<CallbackDeps, 'refreshProfile'>): Promise<CallbackOutcome> {
  let run = handled.get(search);
  if (!run) {
    run = handleCallback(search, {
      exchange: exchangeGoogleCodeForKeycloakTokens,
      origin: pageOrigin(),
      ...deps,
    });
    handled.set(search, run);
  }
  return run;
}
