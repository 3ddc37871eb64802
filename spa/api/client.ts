/**
 * The shared service client: every REST request to the service goes through `apiClient`, which
 * attaches the access token, refreshes it once on a 401 and repeats the request, and turns other
 * failures into notices. Token refresh lives here and only here.
 *
 * The session layer plugs in with `setAccessTokenGetter` and `setRefreshCallback`; until it does,
 * requests go out without a token and a 401 is raised without a refresh.
 */
import axios, { AxiosError, AxiosHeaders, isAxiosError, type AxiosInstance } from 'axios';
import { apiAddress, apiUrl } from '@/lib/config';
import { clearStoredTokens, setStoredTokens } from '@/lib/token-store';
import { getStoredAccessToken, tryRefresh } from './auth-hooks';
import { errorHandler } from './error-notice';

declare module 'axios' {
  interface AxiosRequestConfig {
    /** true: no notice on failure; a list of statuses: no notice when the answer has one of them. */
    skipErrorToast?: boolean | readonly number[];
    /** Set by the client itself on the repetition after a refresh. */
    _retried?: boolean;
    /** Set by the client itself: the access token this request went out with (null: none). */
    _sentToken?: string | null;
  }
}

export const apiClient: AxiosInstance = axios.create({
  baseURL: apiUrl,
  timeout: 30_000,
  headers: { 'Content-Type': 'application/json' },
  withCredentials: true,
  // The bearer token must only ever travel to the service: an absolute address handed in as a
  // "path" (for example one taken from a message) still goes below the API base.
  allowAbsoluteUrls: false,
});

/**
 * For the few requests that must not go through `apiClient` (token operations, registration,
 * verification mail): no token, no refresh, no notices. Build their addresses with `apiAddress`.
 */
export const directHttp: AxiosInstance = axios.create({ allowAbsoluteUrls: true });

// The session's hooks (token getter, refresh routine and its single-flight coordinator) live apart,
// so that the session can set them without loading this module.
export { getStoredAccessToken, setAccessTokenGetter, setRefreshCallback, tryRefresh } from './auth-hooks';

// ---- token refresh ------------------------------------------------------------------------------

/** The service refused the refresh token; the token store has been cleared. */
export class InvalidGrantError extends Error {
  override readonly name = 'InvalidGrantError';
}

/** The refresh could not be done now (no answer, time-out, 5xx); the tokens are untouched. */
export class TransientAuthError extends Error {
  override readonly name = 'TransientAuthError';
}

export interface TokenAnswer {
  access_token: string;
  refresh_token: string;
  expires_in: number;
  [member: string]: unknown;
}

export const REFRESH_TIMEOUT_MS = 20_000;
// Used when a token answer names no lifetime; the desktop sign-in redirect uses the same default.
const DEFAULT_TOKEN_LIFETIME_S = 3600;

function parseBody(raw: unknown): Record<string, unknown> {
  if (typeof raw === 'object' && raw !== null) return raw as Record<string, unknown>;
  if (typeof raw !== 'string') return {};
  try {
    const parsed: unknown = JSON.parse(raw);
    return typeof parsed === 'object' && parsed !== null ? (parsed as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

function text(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

/**
 * Exchanges the refresh token for new tokens at the service (never at the identity server) and
 * stores them. Throws `TransientAuthError` or `InvalidGrantError`.
 */
export async function refreshTokens(refreshToken: string): Promise<TokenAnswer> {
  let response;
  try {
    response = await directHttp.post(
      apiAddress('/api/auth/refresh-token'),
      JSON.stringify({ refresh_token: refreshToken }),
      {
        headers: { 'Content-Type': 'application/json', Accept: 'application/json' },
        timeout: REFRESH_TIMEOUT_MS,
        responseType: 'text',
        transformResponse: [(data: unknown) => data],
        validateStatus: () => true,
      },
    );
  } catch (error) {
    throw new TransientAuthError(text((error as { message?: unknown })?.message) ?? 'Network error');
  }
  const body = parseBody(response.data);
  const { status } = response;
  if (status >= 500) {
    throw new TransientAuthError(text(body.error_description) ?? text(body.error) ?? `Server error ${status}`);
  }
  if (status < 200 || status >= 300) {
    clearStoredTokens();
    throw new InvalidGrantError(text(body.error_description) ?? text(body.error) ?? `Auth error ${status}`);
  }
  const accessToken = text(body.access_token);
  // A success without a token is a broken answer, not a refusal: keep what is stored and try again later.
  if (!accessToken) throw new TransientAuthError('Refresh answer without access_token');
  // Services that do not rotate refresh tokens omit it; the one just used stays good.
  const newRefreshToken = text(body.refresh_token) ?? refreshToken;
  const lifetime = Number(body.expires_in);
  const expiresIn = Number.isFinite(lifetime) && lifetime > 0 ? lifetime : DEFAULT_TOKEN_LIFETIME_S;
  setStoredTokens(accessToken, newRefreshToken, expiresIn);
  return { ...body, access_token: accessToken, refresh_token: newRefreshToken, expires_in: expiresIn };
}

// ---- interceptors -------------------------------------------------------------------------------

apiClient.interceptors.request.use((config) => {
  const headers = AxiosHeaders.from(config.headers);
  const token = getStoredAccessToken();
  // A repetition reuses the config of the first try: drop a header that no longer applies.
  if (token) headers.set('Authorization', `Bearer ${token}`);
  else headers.delete('Authorization');
  config.headers = headers;
  config._sentToken = token;
  return config;
});

function noticeSkipped(error: AxiosError): boolean {
  const skip = error.config?.skipErrorToast;
  if (skip === true) return true;
  const status = error.response?.status;
  return Array.isArray(skip) && status !== undefined && skip.includes(status);
}

apiClient.interceptors.response.use(undefined, async (error: unknown) => {
  if (!isAxiosError(error)) throw error;
  const config = error.config;
  if (error.response?.status === 401 && config) {
    if (!config._retried) {
      config._retried = true;
      // The single-flight refresh only covers the run in progress: a 401 that arrives after a
      // refresh has finished was earned by the old token, and the stored one is already new.
      // Repeating with it is enough; another refresh would be wasted (and reload the profile).
      const current = getStoredAccessToken();
      if (current !== null && current !== (config._sentToken ?? null)) return apiClient.request(config);
      if (await tryRefresh()) return apiClient.request(config);
    }
    throw error;
  }
  if (!noticeSkipped(error)) errorHandler(error);
  throw error;
});
