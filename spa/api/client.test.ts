import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { apiUrl } from '@/lib/config';
import { toast } from '@/lib/toast';
import { getStoredTokens, getValidAccessToken, setStoredTokens } from '@/lib/token-store';
import { fakeAdapter, type FakeReply, type FakeRequest } from '@/test/fake-http';
import { MemoryStorage } from '@/test/memory-storage';
import {
  apiClient,
  directHttp,
  InvalidGrantError,
  refreshTokens,
  setAccessTokenGetter,
  setRefreshCallback,
  TransientAuthError,
  tryRefresh,
} from './client';

let storage: MemoryStorage;
let showError: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  storage = new MemoryStorage();
  vi.stubGlobal('localStorage', storage);
  showError = vi.spyOn(toast, 'error').mockReturnValue('id');
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
  setAccessTokenGetter(null);
  setRefreshCallback(null);
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

/** The service side: `/api/auth/refresh-token` through `refresh`, everything else through `api`. */
function service(api: (r: FakeRequest) => FakeReply | Promise<FakeReply>, refresh: (r: FakeRequest) => FakeReply | Promise<FakeReply> = () => ok('new')) {
  const apiSide = fakeAdapter(api);
  const authSide = fakeAdapter(refresh);
  apiClient.defaults.adapter = apiSide.adapter;
  directHttp.defaults.adapter = authSide.adapter;
  return { apiRequests: apiSide.requests, refreshRequests: authSide.requests };
}

function ok(token: string): FakeReply {
  return { status: 200, data: JSON.stringify({ access_token: token, refresh_token: `r-${token}`, expires_in: 3600 }) };
}

/** What the session installs: the store's valid token, and a refresh through `refreshTokens`. */
function installSessionHooks() {
  setAccessTokenGetter(getValidAccessToken);
  setRefreshCallback(async () => {
    const { refreshToken } = getStoredTokens();
    if (!refreshToken) return false;
    try {
      await refreshTokens(refreshToken);
      return true;
    } catch {
      return false;
    }
  });
}

const bearer = (r: FakeRequest) => r.headers.Authorization ?? null;
const acceptsOnly = (token: string) => (r: FakeRequest): FakeReply =>
  bearer(r) === `Bearer ${token}` ? { status: 200, data: { data: 'ok' } } : { status: 401, data: {} };

describe('shared service client', () => {
  it('joins the API base and a path with exactly one slash and sends the defaults', async () => {
    const { apiRequests } = service(() => ({ status: 200, data: {} }));
    await apiClient.get('/api/v1/chat/groups');
    await apiClient.get('https://elsewhere.example/steal');
    const [first, second] = apiRequests;
    expect(apiClient.getUri(first!.config)).toBe(`${apiUrl}api/v1/chat/groups`);
    expect(first!.config.timeout).toBe(30_000);
    expect(first!.config.withCredentials).toBe(true);
    expect(first!.headers['Content-Type']).toBe('application/json');
    // An absolute address never takes the token off the service.
    expect(apiClient.getUri(second!.config).startsWith(apiUrl)).toBe(true);
  });

  it('sends no token before the session installs a getter, and raises a 401 without refreshing', async () => {
    const refresh = vi.fn(async () => true);
    const { apiRequests } = service(() => ({ status: 401, data: {} }));
    await expect(apiClient.get('/api/v1/x')).rejects.toMatchObject({ response: { status: 401 } });
    expect(bearer(apiRequests[0]!)).toBeNull();
    setRefreshCallback(refresh);
    expect(refresh).not.toHaveBeenCalled();
  });

  it('a token 59 s from expiry is not sent; the 401 refreshes once and the request is repeated with the new token', async () => {
    setStoredTokens('old', 'r-old', 59);
    installSessionHooks();
    const { apiRequests, refreshRequests } = service(acceptsOnly('new'));
    const response = await apiClient.get('/api/v1/user/profile');
    expect(response.data).toEqual({ data: 'ok' });
    expect(apiRequests.map(bearer)).toEqual([null, 'Bearer new']);
    expect(refreshRequests).toHaveLength(1);
    expect(refreshRequests[0]!.data).toEqual({ refresh_token: 'r-old' });
    expect(getStoredTokens()).toMatchObject({ accessToken: 'new', refreshToken: 'r-new' });
    expect(showError).not.toHaveBeenCalled();
  });

  it('twenty requests failing with 401 together share one refresh, and each is repeated once', async () => {
    setStoredTokens('stale', 'r-stale', 3600);
    installSessionHooks();
    let releaseRefresh!: () => void;
    const refreshGate = new Promise<void>((resolve) => (releaseRefresh = resolve));
    const { apiRequests, refreshRequests } = service(acceptsOnly('new'), async () => {
      await refreshGate;
      return ok('new');
    });
    const all = Promise.all(Array.from({ length: 20 }, (_, i) => apiClient.get(`/api/v1/item/${i}`)));
    await vi.waitFor(() => expect(refreshRequests).toHaveLength(1));
    releaseRefresh();
    const responses = await all;
    expect(responses.every((r) => r.status === 200)).toBe(true);
    expect(refreshRequests).toHaveLength(1);
    expect(apiRequests).toHaveLength(40);
    expect(apiRequests.slice(20).every((r) => bearer(r) === 'Bearer new')).toBe(true);
  });

  it.each([
    ['while the refresh runs', 'before'],
    ['after the refresh has completed', 'after'],
  ] as const)('a 401 that arrives %s causes no second refresh; its repeat carries the new token', async (_, when) => {
    setStoredTokens('stale', 'r-stale', 3600);
    installSessionHooks();
    let releaseRefresh!: () => void;
    const refreshGate = new Promise<void>((resolve) => (releaseRefresh = resolve));
    let releaseSlow!: () => void;
    const slowGate = new Promise<void>((resolve) => (releaseSlow = resolve));
    const accept = acceptsOnly('new');
    const { apiRequests, refreshRequests } = service(
      // The slow request's 401 for the old token is held until the test lets it go.
      (r) => (r.url.endsWith('/slow') && bearer(r) === 'Bearer stale' ? slowGate.then(() => accept(r)) : accept(r)),
      async () => {
        await refreshGate;
        return ok('new');
      },
    );
    const fast = apiClient.get('/api/v1/fast');
    const slow = apiClient.get('/api/v1/slow');
    await vi.waitFor(() => expect(refreshRequests).toHaveLength(1));
    if (when === 'before') {
      releaseSlow();
      releaseRefresh();
    } else {
      releaseRefresh();
      await fast;
      releaseSlow();
    }
    const responses = await Promise.all([fast, slow]);
    expect(responses.map((r) => r.status)).toEqual([200, 200]);
    expect(refreshRequests).toHaveLength(1);
    const slowTries = apiRequests.filter((r) => r.url.endsWith('/slow')).map(bearer);
    expect(slowTries).toEqual(['Bearer stale', 'Bearer new']);
  });

  it('a repeated request that gets 401 again is raised without a second refresh and without a notice', async () => {
    setStoredTokens('a', 'r', 3600);
    installSessionHooks();
    const { apiRequests, refreshRequests } = service(() => ({ status: 401, data: { message: 'no' } }));
    await expect(apiClient.get('/api/v1/x')).rejects.toMatchObject({ response: { status: 401 } });
    expect(apiRequests).toHaveLength(2);
    expect(refreshRequests).toHaveLength(1);
    expect(showError).not.toHaveBeenCalled();
  });

  it('a refresh that cannot be done now leaves the tokens and raises the 401 silently', async () => {
    setStoredTokens('a', 'r', 3600);
    installSessionHooks();
    service(() => ({ status: 401, data: {} }), () => ({ status: 503, data: '{}' }));
    await expect(apiClient.get('/api/v1/x')).rejects.toMatchObject({ response: { status: 401 } });
    expect(getStoredTokens()).toMatchObject({ accessToken: 'a', refreshToken: 'r' });
    expect(showError).not.toHaveBeenCalled();
  });

  it.each([
    ['skip list holds the status', [422], 422, false],
    ['skip list lacks the status', [422], 500, true],
    ['skip everything', true, 500, false],
    ['no skip option', undefined, 404, true],
  ] as const)('skipErrorToast: %s', async (_, skipErrorToast, status, notice) => {
    service(() => ({ status, data: {} }));
    const options = skipErrorToast === undefined ? {} : { skipErrorToast };
    await expect(apiClient.get('/api/v1/x', options)).rejects.toMatchObject({ response: { status } });
    expect(showError).toHaveBeenCalledTimes(notice ? 1 : 0);
  });

  it('a failure after the repetition gets its notice once', async () => {
    setStoredTokens('a', 'r', 3600);
    installSessionHooks();
    service((r) => (bearer(r) === 'Bearer new' ? { status: 500, data: {} } : { status: 401, data: {} }));
    await expect(apiClient.get('/api/v1/x')).rejects.toMatchObject({ response: { status: 500 } });
    expect(showError).toHaveBeenCalledTimes(1);
    expect(showError).toHaveBeenCalledWith('Server Error', 'An internal server error occurred');
  });
});

describe('tryRefresh', () => {
  it('yields false without a callback, and shares one run among concurrent callers', async () => {
    expect(await tryRefresh()).toBe(false);
    let finish!: (v: boolean) => void;
    const callback = vi.fn(() => new Promise<boolean>((resolve) => (finish = resolve)));
    setRefreshCallback(callback);
    const results = Promise.all([tryRefresh(), tryRefresh(), tryRefresh()]);
    finish(true);
    expect(await results).toEqual([true, true, true]);
    expect(callback).toHaveBeenCalledTimes(1);
    // Settled: the next caller starts a new run.
    const next = tryRefresh();
    finish(false);
    expect(await next).toBe(false);
    expect(callback).toHaveBeenCalledTimes(2);
  });

  it('a callback that throws counts as a failed refresh', async () => {
    setRefreshCallback(async () => {
      throw new Error('boom');
    });
    expect(await tryRefresh()).toBe(false);
  });
});

describe('refreshTokens', () => {
  beforeEach(() => setStoredTokens('a', 'r', 3600, 1000));
  const before = () => ({ kc_access_token: 'a', kc_refresh_token: 'r', kc_token_expires: '3601000' });

  it.each([
    ['no answer', 'network-error', TransientAuthError, 'Network Error'],
    ['time-out', 'timeout', TransientAuthError, 'timeout of 1ms exceeded'],
    ['502 with a description', { status: 502, data: '{"error_description":"upstream down"}' }, TransientAuthError, 'upstream down'],
    ['500 with an unparsable body', { status: 500, data: '<html>' }, TransientAuthError, 'Server error 500'],
  ] as const)('%s: TransientAuthError, tokens untouched', async (_, reply, kind, message) => {
    service(() => ({ status: 200 }), () => reply);
    const failure = refreshTokens('r');
    await expect(failure).rejects.toBeInstanceOf(kind);
    await expect(failure).rejects.toMatchObject({ name: 'TransientAuthError', message });
    expect(storage.snapshot()).toEqual(before());
  });

  it.each([
    ['400 with error only', { status: 400, data: '{"error":"invalid_grant"}' }, 'invalid_grant'],
    ['401 with nothing usable', { status: 401, data: 'nope' }, 'Auth error 401'],
  ] as const)('%s: InvalidGrantError, all three keys cleared', async (_, reply, message) => {
    service(() => ({ status: 200 }), () => reply);
    await expect(refreshTokens('r')).rejects.toMatchObject({ name: 'InvalidGrantError', message });
    await expect(refreshTokens('r')).rejects.toBeInstanceOf(InvalidGrantError);
    expect(storage.snapshot()).toEqual({});
  });

  it('success posts JSON to the service with its own time-out and stores the new tokens', async () => {
    const { refreshRequests } = service(() => ({ status: 200 }), () => ok('fresh'));
    const before = Date.now();
    const answer = await refreshTokens('r');
    expect(answer).toMatchObject({ access_token: 'fresh', refresh_token: 'r-fresh', expires_in: 3600 });
    const [request] = refreshRequests;
    expect(request!.method).toBe('POST');
    expect(request!.url).toBe(`|${apiUrl}api/auth/refresh-token`);
    expect(request!.headers).toMatchObject({ 'Content-Type': 'application/json', Accept: 'application/json' });
    expect(request!.config.timeout).toBe(20_000);
    const stored = getStoredTokens();
    expect(stored).toMatchObject({ accessToken: 'fresh', refreshToken: 'r-fresh' });
    expect(stored.expiresAt! - before).toBeGreaterThanOrEqual(3_600_000);
  });

  it('a success answer without an access token is no refusal: tokens kept', async () => {
    service(() => ({ status: 200 }), () => ({ status: 200, data: '{}' }));
    await expect(refreshTokens('r')).rejects.toBeInstanceOf(TransientAuthError);
    expect(storage.snapshot()).toEqual(before());
  });
});
