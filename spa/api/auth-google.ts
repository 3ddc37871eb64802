/** Google sign-in requests: the authorization address and the code exchange at the service. */
import type { TokenAnswer } from './client';
import { loadClient } from './load-client';
import { AuthRequestError, bodyOf, nonEmptyText } from './auth-errors';
import { storeTokenAnswer, TOKEN_REQUEST_TIMEOUT_MS } from './auth';
import { apiAddress, googleClientId, serviceOrigin } from '@/lib/config';

const GOOGLE_AUTHORIZATION_ENDPOINT = 'https://accounts.google.com/o/oauth2/v2/auth';
const STAND_IN_AUTHORIZATION_PATH = '/google/o/oauth2/v2/auth';

function isLoopback(origin: string): boolean {
  try {
    const { hostname } = new URL(origin);
    return hostname === '127.0.0.1' || hostname === 'localhost' || hostname === '[::1]';
  } catch {
    return false;
  }
}

/**
 * Google's authorization endpoint. A build against a service on loopback is a development or test
 * build and uses that service's stand-in page; VITE_QUORBLE_GOOGLE_AUTH_URL overrides both.
 */
export const googleAuthorizationEndpoint: string =
  (import.meta.env.VITE_QUORBLE_GOOGLE_AUTH_URL as string | undefined)?.trim() ||
  (isLoopback(serviceOrigin) ? serviceOrigin + STAND_IN_AUTHORIZATION_PATH : GOOGLE_AUTHORIZATION_ENDPOINT);

/** The service endpoint that Google sends the desktop web view to; it completes the exchange itself. */
export const NATIVE_REDIRECT_URI = apiAddress('/api/auth/google/native-callback');

export function getGoogleAuthorizationUrl(redirectUri: string, state = 'google'): string {
  const query = new URLSearchParams({
    client_id: googleClientId,
    redirect_uri: redirectUri,
    response_type: 'code',
    scope: 'openid email profile',
    access_type: 'offline',
    prompt: 'consent',
    state,
  });
  return `${googleAuthorizationEndpoint}?${query}`;
}

/** The service's own text for an answer without identity-server tokens; shown as it is. */
export const MISSING_TOKENS_MESSAGE = 'API не вернул Keycloak токены';

export async function exchangeGoogleCodeForKeycloakTokens(code: string, redirectUri: string): Promise<TokenAnswer> {
  let response;
  try {
    // A client that cannot be loaded is as unreachable as the service.
    const { directHttp } = await loadClient();
    response = await directHttp.post(apiAddress('/api/auth/google'), { code, redirect_uri: redirectUri }, {
      headers: { 'Content-Type': 'application/json', Accept: 'application/json' },
      timeout: TOKEN_REQUEST_TIMEOUT_MS,
      validateStatus: () => true,
    });
  } catch (error) {
    throw new AuthRequestError(nonEmptyText((error as Error)?.message) ?? 'Network error', null);
  }
  const body = bodyOf(response.data);
  if (response.status < 200 || response.status >= 300) {
    const message = nonEmptyText(body.message) ?? nonEmptyText(body.error) ?? `Google auth failed (HTTP ${response.status})`;
    throw new AuthRequestError(message, response.status, body);
  }
  return storeTokenAnswer(body, MISSING_TOKENS_MESSAGE);
}
