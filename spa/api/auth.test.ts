import { AxiosError, type AxiosAdapter } from 'axios';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getKeycloakTokenUrl } from '@/lib/config';
import { getStoredTokens } from '@/lib/token-store';
import { fakeAdapter, type FakeReply } from '@/test/fake-http';
import { MemoryStorage } from '@/test/memory-storage';
import { forgotPassword, loginWithPassword, registerAccount } from './auth';
import { exchangeGoogleCodeForKeycloakTokens, MISSING_TOKENS_MESSAGE } from './auth-google';
import { AuthRequestError } from './auth-errors';
import { apiClient, directHttp } from './client';

const originalAdapters = { api: apiClient.defaults.adapter, direct: directHttp.defaults.adapter };

beforeEach(() => vi.stubGlobal('localStorage', new MemoryStorage()));
afterEach(() => {
  if (originalAdapters.api) apiClient.defaults.adapter = originalAdapters.api;
  if (originalAdapters.direct) directHttp.defaults.adapter = originalAdapters.direct;
  vi.unstubAllGlobals();
});

function direct(reply: FakeReply) {
  const fake = fakeAdapter(() => reply);
  directHttp.defaults.adapter = fake.adapter;
  return fake.requests;
}

async function failure(run: Promise<unknown>): Promise<AuthRequestError> {
  const error = await run.then(() => null, (e: unknown) => e);
  expect(error).toBeInstanceOf(AuthRequestError);
  return error as AuthRequestError;
}

describe('loginWithPassword', () => {
  it('sends the password grant form and stores the answer', async () => {
    const requests = direct({ status: 200, data: { access_token: 'at', refresh_token: 'rt', expires_in: 300 } });
    await loginWithPassword('ada@quorble.test', 'pw&=x', '123456');
    const [request] = requests;
    expect(request!.url).toBe(`|${getKeycloakTokenUrl()}`);
    expect(request!.headers['Content-Type']).toBe('application/x-www-form-urlencoded');
    expect(request!.config.timeout).toBe(20_000);
    expect(Object.fromEntries(new URLSearchParams(request!.data as string))).toEqual({
      grant_type: 'password',
      client_id: 'quorble-api',
      username: 'ada@quorble.test',
      password: 'pw&=x',
      scope: 'openid offline_access',
      totp: '123456',
    });
    expect(getStoredTokens()).toMatchObject({ accessToken: 'at', refreshToken: 'rt' });
  });

  it('sends no code field without a code', async () => {
    const requests = direct({ status: 200, data: { access_token: 'at', refresh_token: 'rt', expires_in: 300 } });
    await loginWithPassword('a@b.c', 'pw');
    expect(new URLSearchParams(requests[0]!.data as string).has('totp')).toBe(false);
  });

  it.each([
    [{ status: 401, data: { error: 'invalid_grant', error_description: 'Invalid user credentials' } }, 'Invalid user credentials'],
    [{ status: 400, data: { error: 'invalid_grant' } }, 'invalid_grant'],
    [{ status: 502, data: '<html>' }, 'Error 502'],
  ] as const)('a refusal %#: its message is %s and nothing is stored', async (reply, message) => {
    direct(reply);
    expect((await failure(loginWithPassword('a@b.c', 'x'))).message).toBe(message);
    expect(getStoredTokens().accessToken).toBeNull();
  });
});

describe('registerAccount', () => {
  it.each([
    [{ status: 422, data: { message: 'The email has already been taken.', errors: { email: ['x'] } } }, 'The email has already been taken.'],
    [{ status: 422, data: { errors: ['Password too short.', 'Email invalid.'] } }, 'Password too short. Email invalid.'],
    [{ status: 422, data: { errors: { password: ['Too short.'], email: ['Invalid.'] } } }, 'Too short. Invalid.'],
    [{ status: 500, data: {} }, 'Error 500'],
  ] as const)('failure %#: %s', async (reply, message) => {
    direct(reply);
    const fields = { email: 'a@b.c', password: 'x', first_name: 'a@b.c', last_name: '', password_confirmation: 'x' };
    expect((await failure(registerAccount(fields))).message).toBe(message);
  });
});

describe('forgotPassword', () => {
  function answer429(data: unknown, headers: Record<string, string>) {
    const adapter: AxiosAdapter = async (config) => {
      const response = { data, status: 429, statusText: '429', headers, config, request: {} };
      throw new AxiosError('Request failed with status code 429', AxiosError.ERR_BAD_REQUEST, config, {}, response);
    };
    apiClient.defaults.adapter = adapter;
  }

  it.each([
    ['the body', { retry_after: 42 }, { 'retry-after': '7' }, 42],
    ['the header', { message: 'Too many' }, { 'retry-after': '7' }, 7],
    ['neither (zero)', { retry_after: 0 }, {}, null],
    ['neither (text)', {}, { 'retry-after': 'Wed, 21 Oct 2026 07:28:00 GMT' }, null],
  ])('takes the wait from %s', async (_, body, headers, seconds) => {
    answer429(body, headers);
    const error = await failure(forgotPassword('a@b.c'));
    expect(error.status).toBe(429);
    expect(error.retryAfter).toBe(seconds);
  });
});

describe('exchangeGoogleCodeForKeycloakTokens', () => {
  it.each([
    [{ status: 200, data: { data: { access_token: 'at', refresh_token: 'rt' } } }, null],
    [{ status: 200, data: { access_token: 'at' } }, MISSING_TOKENS_MESSAGE],
    [{ status: 400, data: { message: 'Invalid or expired authorization code.' } }, 'Invalid or expired authorization code.'],
    [{ status: 403, data: {} }, 'Google auth failed (HTTP 403)'],
  ] as const)('answer %#', async (reply, message) => {
    const requests = direct(reply);
    const run = exchangeGoogleCodeForKeycloakTokens('c0de', 'http://127.0.0.1:1/oauth/callback');
    if (message === null) {
      await run;
      expect(getStoredTokens()).toMatchObject({ accessToken: 'at', refreshToken: 'rt' });
      expect(requests[0]!.data).toEqual({ code: 'c0de', redirect_uri: 'http://127.0.0.1:1/oauth/callback' });
    } else {
      expect((await failure(run)).message).toBe(message);
      expect(getStoredTokens().accessToken).toBeNull();
    }
  });
});
