/**
 * Service addresses and identity settings. They are fixed per build (Vite env, see README) and never
 * switched at run time, so a build made for one service cannot be pointed at another by a page.
 */

// Development and test builds talk to the stand-in service on loopback.
const DEFAULT_SERVICE_ORIGIN = 'http://127.0.0.1:8787';
// A made-up id of the form Google issues (project number, 32 lower-case letters and digits, suffix);
// the stand-in service accepts it.
const DEFAULT_GOOGLE_CLIENT_ID = '123456789012-q0r8b1e2s3t4a5n6d7i8n9c0l1i2e3n4.apps.googleusercontent.com';
const DEFAULT_MODEL_HUB = 'https://huggingface.co';

function origin(value: string | undefined, fallback: string): string {
  const trimmed = (value ?? '').trim();
  return (trimmed === '' ? fallback : trimmed).replace(/\/+$/, '');
}

export const serviceOrigin = origin(import.meta.env.VITE_QUORBLE_SERVICE_ORIGIN, DEFAULT_SERVICE_ORIGIN);

/** API base of every REST path, event stream and media address. The trailing slash belongs to it. */
export const apiUrl = `${serviceOrigin}/app/`;
export const keycloakUrl = `${serviceOrigin}/auth`;
export const keycloakRealm = 'quorble';
export const keycloakClientId = 'quorble-api';

// `?? default` keeps an explicitly empty setting empty: that is how a build switches Google off.
export const googleClientId = (import.meta.env.VITE_QUORBLE_GOOGLE_CLIENT_ID ?? DEFAULT_GOOGLE_CLIENT_ID).trim();
export const isGoogleAuthEnabled = googleClientId !== '';

/** Where the local model catalog's files are downloaded from. */
export const modelHubUrl = origin(import.meta.env.VITE_QUORBLE_MODEL_HUB, DEFAULT_MODEL_HUB);

export function getKeycloakTokenUrl(): string {
  return `${keycloakUrl}/realms/${keycloakRealm}/protocol/openid-connect/token`;
}

/** The API base without its trailing slash. */
export const apiBase = apiUrl.replace(/\/$/, '');

/**
 * Address of a service path for requests that bypass the shared service client (token operations,
 * registration, event streams): `apiAddress('/api/auth/refresh-token')`.
 */
export function apiAddress(path: string): string {
  return `${apiBase}${path.startsWith('/') ? '' : '/'}${path}`;
}
