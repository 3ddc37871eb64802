import { readItem, removeItem, writeItem } from './storage';

export const ACCESS_TOKEN_KEY = 'kc_access_token';
export const REFRESH_TOKEN_KEY = 'kc_refresh_token';
export const TOKEN_EXPIRES_KEY = 'kc_token_expires';

/** A token this close to its expiry is no longer sent: it could expire on the way. */
export const TOKEN_EXPIRY_MARGIN_MS = 60_000;

export interface StoredTokens {
  accessToken: string | null;
  refreshToken: string | null;
  /** Expiry of the access token in milliseconds since the epoch. */
  expiresAt: number | null;
}

export function getStoredTokens(): StoredTokens {
  const expires = Number.parseInt(readItem(TOKEN_EXPIRES_KEY) ?? '', 10);
  return {
    accessToken: readItem(ACCESS_TOKEN_KEY),
    refreshToken: readItem(REFRESH_TOKEN_KEY),
    expiresAt: Number.isNaN(expires) ? null : expires,
  };
}

export function setStoredTokens(accessToken: string, refreshToken: string, expiresInSeconds: number, now = Date.now()) {
  writeItem(ACCESS_TOKEN_KEY, accessToken);
  writeItem(REFRESH_TOKEN_KEY, refreshToken);
  writeItem(TOKEN_EXPIRES_KEY, String(now + 1000 * expiresInSeconds));
}

export function clearStoredTokens(): void {
  removeItem(ACCESS_TOKEN_KEY);
  removeItem(REFRESH_TOKEN_KEY);
  removeItem(TOKEN_EXPIRES_KEY);
}

/** Valid while more than a minute is left; an unknown expiry is never valid. */
export function isTokenValid(expiresAt: number | null | undefined, now = Date.now()): boolean {
  return typeof expiresAt === 'number' && Number.isFinite(expiresAt) && now < expiresAt - TOKEN_EXPIRY_MARGIN_MS;
}

/** The stored access token while it is valid, else null: the getter the session installs. */
export function getValidAccessToken(now = Date.now()): string | null {
  const { accessToken, expiresAt } = getStoredTokens();
  return accessToken && isTokenValid(expiresAt, now) ? accessToken : null;
}
