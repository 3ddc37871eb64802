import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { InvalidGrantError, TransientAuthError } from '@/api/client';
import { AuthRequestError, AuthUnreachableError } from '@/api/auth-errors';
import { readProfile, type Profile } from '@/api/profile';
import { clearStoredTokens, getStoredTokens, setStoredTokens } from '@/lib/token-store';
import { MemoryStorage } from '@/test/memory-storage';
import { onUserDataCleared, SEND_QUEUE_KEY } from '@/lib/user-data';
import { createSession, INITIAL_SESSION_STATE, type Session, type SessionDeps } from './session';

const NOW = Date.now();
const ada = readProfile({ data: { id: 1, email: 'ada@quorble.test', nickname: 'ada', username: 'ada', first_name: 'Ada', last_name: 'L' } })!;
const adaRenamed = { ...ada, nickname: 'ada_l' };

let storage: MemoryStorage;
let deps: SessionDeps & { [K in keyof SessionDeps]: ReturnType<typeof vi.fn> & SessionDeps[K] };
let session: Session;

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

beforeEach(() => {
  storage = new MemoryStorage();
  vi.stubGlobal('localStorage', storage);
  deps = {
    getProfile: vi.fn(async () => ada),
    loginWithPassword: vi.fn(async () => setStoredTokens('at-login', 'rt-login', 300)),
    registerAccount: vi.fn(async () => undefined),
    resendVerificationMail: vi.fn(async () => undefined),
    // Like the real one: a refusal clears the token store, a success stores the new pair.
    refreshTokens: vi.fn(async () => setStoredTokens('at-new', 'rt-new', 300)),
    tryRefresh: vi.fn(() => session.refreshCallback()),
    setAccessTokenGetter: vi.fn(),
    setRefreshCallback: vi.fn(),
    consumeDesktopOAuthRedirect: vi.fn(),
  } as typeof deps;
  session = createSession(deps);
});
afterEach(() => vi.unstubAllGlobals());

const state = () => session.store.getState();
const cachedProfile = () => storage.getItem('@quorble/cache/profile');
const validTokens = () => setStoredTokens('at-old', 'rt-old', 3600, NOW);
const expiredTokens = () => setStoredTokens('at-old', 'rt-old', 30, NOW);
const cacheProfile = (profile: Profile) => storage.setItem('@quorble/cache/profile', JSON.stringify(profile));

async function startAndSettle() {
  session.start();
  await session.started();
}

describe('start', () => {
  it('installs the token getter and refresh callback, and takes a desktop redirect before reading tokens', async () => {
    deps.consumeDesktopOAuthRedirect.mockImplementation(() => setStoredTokens('at-redirect', 'rt-redirect', 3600));
    await startAndSettle();
    expect(deps.setRefreshCallback).toHaveBeenCalledWith(session.refreshCallback);
    const getter = deps.setAccessTokenGetter.mock.calls[0]![0] as () => string | null;
    expect(getter()).toBe('at-redirect');
    expect(state().user).toEqual(ada);
  });

  it('the installed getter yields nothing for a token within a minute of expiry', async () => {
    await startAndSettle();
    setStoredTokens('almost', 'rt', 59);
    const getter = deps.setAccessTokenGetter.mock.calls[0]![0] as () => string | null;
    expect(getter()).toBeNull();
  });

  it.each([
    ['no tokens at all', () => undefined],
    ['a refresh token but no access token', () => storage.setItem('kc_refresh_token', 'rt-old')],
  ])('with %s: signed out at once, without a request', async (_, arrange) => {
    arrange();
    await startAndSettle();
    expect(state()).toEqual({ user: null, isInitialized: true, isLoading: false, error: null });
    expect(deps.getProfile).not.toHaveBeenCalled();
    expect(deps.refreshTokens).not.toHaveBeenCalled();
  });

  it('shows the cached profile before the network answers, then the fresh one, and caches it', async () => {
    validTokens();
    cacheProfile(ada);
    const profile = deferred<Profile>();
    deps.getProfile.mockReturnValue(profile.promise);
    session.start();
    expect(state()).toMatchObject({ user: ada, isInitialized: true, isLoading: false });
    profile.resolve(adaRenamed);
    await session.started();
    expect(state().user).toEqual(adaRenamed);
    expect(JSON.parse(cachedProfile()!)).toEqual(adaRenamed);
  });

  it('an expired token whose refresh is refused: signed out, token store and cached records emptied', async () => {
    expiredTokens();
    cacheProfile(ada);
    storage.setItem('@quorble/cache/chat-groups', '{"groups":[]}');
    deps.refreshTokens.mockImplementation(async () => {
      clearStoredTokens();
      throw new InvalidGrantError('Token is not active');
    });
    await startAndSettle();
    expect(state()).toEqual({ user: null, isInitialized: true, isLoading: false, error: null });
    expect(storage.snapshot()).toEqual({});
  });

  it('an expired token while the refresh is unavailable: tokens kept, cached profile shown, signed in', async () => {
    expiredTokens();
    cacheProfile(ada);
    deps.refreshTokens.mockRejectedValue(new TransientAuthError('Server error 503'));
    await startAndSettle();
    expect(state()).toMatchObject({ user: ada, isInitialized: true, isLoading: false });
    expect(getStoredTokens()).toMatchObject({ accessToken: 'at-old', refreshToken: 'rt-old' });
    expect(deps.getProfile).not.toHaveBeenCalled();
  });

  it('an expired token that refreshes: loads the profile with the new token', async () => {
    expiredTokens();
    await startAndSettle();
    expect(deps.refreshTokens).toHaveBeenCalledWith('rt-old');
    expect(getStoredTokens().accessToken).toBe('at-new');
    expect(state().user).toEqual(ada);
  });

  it('a valid token whose profile cannot be loaded and nothing cached: no user, but tokens kept', async () => {
    validTokens();
    deps.getProfile.mockRejectedValue(new Error('offline'));
    await startAndSettle();
    expect(state()).toMatchObject({ user: null, isInitialized: true, isLoading: false });
    expect(getStoredTokens().accessToken).toBe('at-old');
  });

  it('a profile request refused after a failed refresh does not bring the cached user back', async () => {
    validTokens();
    cacheProfile(ada);
    deps.getProfile.mockImplementation(async () => {
      // what the service client does on a 401: run the refresh, which the service refuses
      await session.refreshCallback();
      throw new Error('401');
    });
    deps.refreshTokens.mockImplementation(async () => {
      clearStoredTokens();
      throw new InvalidGrantError('refused');
    });
    await startAndSettle();
    expect(state().user).toBeNull();
    expect(cachedProfile()).toBeNull();
  });

  it('runs once however often it is called, and drops its results when every caller let go', async () => {
    validTokens();
    const profile = deferred<Profile>();
    deps.getProfile.mockReturnValue(profile.promise);
    const stopFirst = session.start();
    stopFirst();
    const stopSecond = session.start();
    stopSecond();
    profile.resolve(ada);
    await session.started();
    expect(deps.getProfile).toHaveBeenCalledTimes(1);
    expect(state()).toEqual(INITIAL_SESSION_STATE);
  });

  it('a view mounted again before the start finishes still receives the result', async () => {
    validTokens();
    session.start()();
    session.start();
    await session.started();
    expect(state().user).toEqual(ada);
  });
});

describe('refresh callback', () => {
  it('without a refresh token: false and no request', async () => {
    expect(await session.refreshCallback()).toBe(false);
    expect(deps.refreshTokens).not.toHaveBeenCalled();
  });

  it('on success: true, and the reloaded profile replaces the user', async () => {
    validTokens();
    await startAndSettle();
    deps.getProfile.mockResolvedValue(adaRenamed);
    expect(await session.refreshCallback()).toBe(true);
    await vi.waitFor(() => expect(state().user).toEqual(adaRenamed));
  });

  it('a refused refresh token signs out; a transient failure changes nothing', async () => {
    validTokens();
    await startAndSettle();
    deps.refreshTokens.mockRejectedValueOnce(new TransientAuthError('Network error'));
    expect(await session.refreshCallback()).toBe(false);
    expect(state().user).toEqual(ada);

    deps.refreshTokens.mockImplementationOnce(async () => {
      clearStoredTokens();
      throw new InvalidGrantError('refused');
    });
    expect(await session.refreshCallback()).toBe(false);
    expect(state()).toMatchObject({ user: null, isInitialized: true });
    expect(cachedProfile()).toBeNull();
  });
});

describe('login', () => {
  beforeEach(startAndSettle);

  it('signs in, publishes and caches the profile', async () => {
    await session.login('ada@quorble.test', 'pw', '123456');
    expect(deps.loginWithPassword).toHaveBeenCalledWith('ada@quorble.test', 'pw', '123456');
    expect(state()).toEqual({ user: ada, isInitialized: true, isLoading: false, error: null });
    expect(JSON.parse(cachedProfile()!)).toEqual(ada);
  });

  it.each([
    [
      'refused credentials, in the user\'s language',
      new AuthRequestError('Invalid user credentials', 401, { error: 'invalid_grant', error_description: 'Invalid user credentials' }),
      'Incorrect email or password.',
    ],
    ['no answer, in the user\'s language', new AuthUnreachableError('Network Error'), 'Could not reach the server. Check your internet connection and try again.'],
    ['another refusal keeps the service text', new AuthRequestError('Account is disabled', 400, { error: 'invalid_grant' }), 'Account is disabled'],
    ['a failure without text', new AuthRequestError('', null), 'Login failed'],
  ])('a refusal puts %s into error and passes the failure on', async (_, failure, shown) => {
    deps.loginWithPassword.mockRejectedValue(failure);
    await expect(session.login('a@b.c', 'x')).rejects.toBe(failure);
    expect(state()).toMatchObject({ user: null, isLoading: false, error: shown });
  });

  it('a profile that cannot be loaded fails the sign-in and leaves no tokens behind', async () => {
    deps.getProfile.mockRejectedValue(new Error('Request failed with status code 503'));
    await expect(session.login('ada@quorble.test', 'pw')).rejects.toThrow('503');
    expect(state()).toMatchObject({ user: null, error: 'Request failed with status code 503' });
    expect(getStoredTokens()).toEqual({ accessToken: null, refreshToken: null, expiresAt: null });
  });
});

describe('register', () => {
  it('sends trimmed fields and the e-mail as first name when that is blank; does not sign in', async () => {
    expect(await session.register('  new@quorble.test ', 'secret-pw', '   ', ' Newton ', 'secret-pw')).toBe(true);
    expect(deps.registerAccount).toHaveBeenCalledWith({
      email: 'new@quorble.test',
      password: 'secret-pw',
      first_name: 'new@quorble.test',
      last_name: 'Newton',
      password_confirmation: 'secret-pw',
    });
    expect(state()).toMatchObject({ user: null, isLoading: false, error: null });
  });

  it.each([
    ['the service message', new AuthRequestError('The email has already been taken.', 422), 'The email has already been taken.'],
    ['a failure without text', new AuthRequestError('', null), 'Registration failed'],
    ['no answer', new AuthUnreachableError(''), 'Could not reach the server. Check your internet connection and try again.'],
  ])('a failure with %s becomes the error', async (_, failure, shown) => {
    deps.registerAccount.mockRejectedValue(failure);
    expect(await session.register('a@b.c', 'x', 'A', '', 'x')).toBe(false);
    expect(state()).toMatchObject({ isLoading: false, error: shown });
  });
});

describe('per-user data', () => {
  const signOutPaths: Array<[string, () => Promise<void>]> = [
    ['logout', async () => session.logout()],
    [
      'a refused refresh',
      async () => {
        deps.refreshTokens.mockImplementation(async () => {
          clearStoredTokens();
          throw new InvalidGrantError('Token is not active');
        });
        await session.refreshCallback();
      },
    ],
  ];

  it.each(signOutPaths)('%s removes the send queue and runs the registered clean-ups', async (_, signOut) => {
    validTokens();
    await startAndSettle();
    storage.setItem(SEND_QUEUE_KEY, '[{"chatGroupId":"c1","text":"hi"}]');
    const cleanup = vi.fn(async () => undefined);
    const unregister = onUserDataCleared(cleanup);
    try {
      await signOut();
    } finally {
      unregister();
    }
    expect(storage.getItem(SEND_QUEUE_KEY)).toBeNull();
    expect(cleanup).toHaveBeenCalledTimes(1);
    expect(state().user).toBeNull();
  });
});

describe('logout', () => {
  it('removes the three token keys and both cached records, and publishes signed out', async () => {
    validTokens();
    await startAndSettle();
    storage.setItem('@quorble/cache/chat-groups', '{"groups":[],"folders":[]}');
    storage.setItem('@quorble/theme-preference', 'dark');
    session.logout();
    expect(storage.snapshot()).toEqual({ '@quorble/theme-preference': 'dark' });
    expect(state()).toEqual({ user: null, isInitialized: true, isLoading: false, error: null });
  });
});

describe('profile operations', () => {
  it('refreshProfile replaces the user only when a profile arrives', async () => {
    validTokens();
    await startAndSettle();
    deps.getProfile.mockRejectedValueOnce(new Error('offline'));
    expect(await session.refreshProfile()).toBeNull();
    expect(state().user).toEqual(ada);
    deps.getProfile.mockResolvedValueOnce(adaRenamed);
    await session.refreshProfile();
    expect(state().user).toEqual(adaRenamed);
    expect(JSON.parse(cachedProfile()!)).toEqual(adaRenamed);
  });

  it('resendVerification reports the failure text, or the fallback', async () => {
    expect(await session.resendVerification('a@b.c')).toEqual({ ok: true });
    deps.resendVerificationMail.mockRejectedValueOnce(new AuthRequestError('Error 500', 500));
    expect(await session.resendVerification('a@b.c')).toEqual({ ok: false, message: 'Error 500' });
    deps.resendVerificationMail.mockRejectedValueOnce(new AuthRequestError('', null));
    expect(await session.resendVerification('a@b.c')).toEqual({ ok: false, message: 'Failed to resend' });
  });
});
