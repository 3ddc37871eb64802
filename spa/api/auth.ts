/**
 * Requests of signing in, registration and account recovery. The token grant and the requests made
 * before anyone is signed in go around the shared service client (no token, no refresh, no notices);
 * the others go through it and leave the explaining to the screens.
 */
import type { TokenAnswer } from './client';
import { loadClient } from './load-client';
import { AuthRequestError, AuthUnreachableError, bodyOf, failureOf, joinedErrors, nonEmptyText, positiveSeconds } from './auth-errors';
import { unwrapData } from './envelope';
import { apiAddress, getKeycloakTokenUrl, keycloakClientId } from '@/lib/config';
import { setStoredTokens } from '@/lib/token-store';

export const TOKEN_REQUEST_TIMEOUT_MS = 20_000;
/** Lifetime assumed for tokens whose answer names none. */
export const DEFAULT_TOKEN_LIFETIME_S = 3600;

const acceptEveryStatus = { validateStatus: () => true } as const;

/** Stores a token answer; one without both tokens is refused as broken. */
export function storeTokenAnswer(raw: unknown, brokenMessage: string): TokenAnswer {
  const body = bodyOf(unwrapData(raw));
  const accessToken = nonEmptyText(body.access_token);
  const refreshToken = nonEmptyText(body.refresh_token);
  if (!accessToken || !refreshToken) throw new AuthRequestError(brokenMessage, null, body);
  const lifetime = Number.parseInt(String(body.expires_in ?? ''), 10);
  const expiresIn = lifetime > 0 ? lifetime : DEFAULT_TOKEN_LIFETIME_S;
  setStoredTokens(accessToken, refreshToken, expiresIn);
  return { ...body, access_token: accessToken, refresh_token: refreshToken, expires_in: expiresIn };
}

/** Password grant at the identity server; the answer's tokens are stored. */
export async function loginWithPassword(email: string, password: string, code?: string): Promise<TokenAnswer> {
  const form = new URLSearchParams({
    grant_type: 'password',
    client_id: keycloakClientId,
    username: email,
    password,
    scope: 'openid offline_access',
  });
  if (code) form.set('totp', code);
  let response;
  try {
    // A client that cannot be loaded is as unreachable as the service.
    const { directHttp } = await loadClient();
    response = await directHttp.post(getKeycloakTokenUrl(), form.toString(), {
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      timeout: TOKEN_REQUEST_TIMEOUT_MS,
      ...acceptEveryStatus,
    });
  } catch (error) {
    throw new AuthUnreachableError(nonEmptyText((error as Error)?.message) ?? 'Network error');
  }
  const body = bodyOf(response.data);
  if (response.status < 200 || response.status >= 300) {
    const message = nonEmptyText(body.error_description) ?? nonEmptyText(body.error) ?? `Error ${response.status}`;
    throw new AuthRequestError(message, response.status, body);
  }
  return storeTokenAnswer(body, `Error ${response.status}`);
}

/** Whether the address needs a one-time code; any failure counts as "no". */
export async function checkTwoFactorRequired(email: string): Promise<boolean> {
  try {
    const { apiClient } = await loadClient();
    const response = await apiClient.post('/api/auth/two-factor/check', { email }, { skipErrorToast: true });
    return bodyOf(unwrapData(response.data)).required === true;
  } catch {
    return false;
  }
}

export interface RegistrationFields {
  email: string;
  password: string;
  first_name: string;
  last_name: string;
  password_confirmation: string;
}

export async function registerAccount(fields: RegistrationFields): Promise<void> {
  let response;
  try {
    // A client that cannot be loaded is as unreachable as the service.
    const { directHttp } = await loadClient();
    response = await directHttp.post(apiAddress('/api/auth/register'), fields, {
      headers: { 'Content-Type': 'application/json', Accept: 'application/json' },
      ...acceptEveryStatus,
    });
  } catch {
    throw new AuthUnreachableError('');
  }
  if (response.status >= 200 && response.status < 300) return;
  const body = bodyOf(response.data);
  const message = nonEmptyText(body.message) ?? joinedErrors(body.errors) ?? `Error ${response.status}`;
  throw new AuthRequestError(message, response.status, body);
}

export async function resendVerificationMail(email: string): Promise<void> {
  let response;
  try {
    // A client that cannot be loaded is as unreachable as the service.
    const { directHttp } = await loadClient();
    response = await directHttp.post(apiAddress('/api/auth/resend-verification'), { email }, {
      headers: { 'Content-Type': 'application/json', Accept: 'application/json' },
      ...acceptEveryStatus,
    });
  } catch {
    throw new AuthRequestError('', null);
  }
  if (response.status >= 200 && response.status < 300) return;
  const body = bodyOf(response.data);
  throw new AuthRequestError(nonEmptyText(body.message) ?? `Error ${response.status}`, response.status, body);
}

/**
 * Asks for a reset mail. A refusal for asking too often is an `AuthRequestError` with status 429 and
 * `retryAfter` from the body's `retry_after`, else from the "retry-after" header.
 */
export async function forgotPassword(email: string): Promise<void> {
  try {
    const { apiClient } = await loadClient();
    await apiClient.post('/api/auth/forgot-password', { email }, { skipErrorToast: true });
  } catch (error) {
    const { status, body, headers } = failureOf(error);
    const retryAfter = status === 429 ? (positiveSeconds(body.retry_after) ?? positiveSeconds(headers['retry-after'])) : null;
    throw new AuthRequestError(nonEmptyText(body.message) ?? 'Something went wrong', status, body, retryAfter);
  }
}

export interface PasswordResetFields {
  email: string;
  token: string;
  password: string;
  password_confirmation: string;
}

export async function resetPassword(fields: PasswordResetFields): Promise<void> {
  try {
    const { apiClient } = await loadClient();
    await apiClient.post('/api/auth/reset-password', fields, { skipErrorToast: true });
  } catch (error) {
    const { status, body } = failureOf(error);
    // An empty message lets the screen fall back to its own text.
    throw new AuthRequestError(nonEmptyText(body.message) ?? '', status, body);
  }
}
