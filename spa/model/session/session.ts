/**
 * The session: whether a user is signed in, their profile, and the operations that change that.
 *
 * The logic lives in `createSession`, which takes its network operations as arguments so that it
 * can be exercised without a service; the token store and the cached records are the real ones
 * (over Web Storage). The client uses the one instance exported at the bottom.
 */
import { useStore } from 'zustand';
import { createStore, type StoreApi } from 'zustand/vanilla';
import { setAccessTokenGetter, setRefreshCallback, tryRefresh } from '@/api/auth-hooks';
import { loginWithPassword, registerAccount, resendVerificationMail } from '@/api/auth';
import { authFailureText, messageOf } from '@/api/auth-errors';
import { loadClient } from '@/api/load-client';
import { getProfile, readProfile, type Profile } from '@/api/profile';
import { getCached, setCached } from '@/lib/api-cache';
import { t } from '@/lib/i18n';
import { toast } from '@/lib/toast';
import { clearStoredTokens, getStoredTokens, getValidAccessToken, isTokenValid } from '@/lib/token-store';
import { clearUserData } from '@/lib/user-data';
import { consumeDesktopOAuthRedirect } from './session-google';

export type SessionUser = Profile;

export interface SessionState {
  /** The signed-in user; null means signed out. */
  user: SessionUser | null;
  /** The start-up check has finished. */
  isInitialized: boolean;
  /** A sign-in, registration or sign-out is running. */
  isLoading: boolean;
  /** The last sign-in or registration failure. */
  error: string | null;
}

export const INITIAL_SESSION_STATE: SessionState = { user: null, isInitialized: false, isLoading: true, error: null };

const SIGNED_OUT: SessionState = { user: null, isInitialized: true, isLoading: false, error: null };

/** What the session needs from the outside; the defaults are the real requests. */
export interface SessionDeps {
  getProfile: () => Promise<Profile>;
  loginWithPassword: (email: string, password: string, code?: string) => Promise<unknown>;
  registerAccount: typeof registerAccount;
  resendVerificationMail: (email: string) => Promise<void>;
  refreshTokens: (refreshToken: string) => Promise<unknown>;
  tryRefresh: () => Promise<boolean>;
  setAccessTokenGetter: typeof setAccessTokenGetter;
  setRefreshCallback: typeof setRefreshCallback;
  consumeDesktopOAuthRedirect: () => void;
}

export type ResendResult = { ok: true } | { ok: false; message: string };

export function createSession(deps: SessionDeps) {
  const store = createStore<SessionState>(() => INITIAL_SESSION_STATE);
  const publish = (state: Partial<SessionState>) => store.setState(state);

  async function loadProfile(): Promise<Profile | null> {
    try {
      return await deps.getProfile();
    } catch {
      return null;
    }
  }

  function publishUser(profile: Profile) {
    setCached('profile', profile);
    publish({ user: profile });
  }

  /**
   * Forgets everything of the signed-in user on this device (tokens, cached records, chat cache,
   * send queue). Also after a refused refresh, not only on sign-out: the next person at this device
   * must not find the previous user's records.
   */
  function signOutHere() {
    clearStoredTokens();
    clearUserData();
    store.setState(SIGNED_OUT, true);
  }

  /** Installed as the service client's refresh routine; `tryRefresh` makes it single-flight. */
  async function refreshCallback(): Promise<boolean> {
    const { refreshToken } = getStoredTokens();
    if (!refreshToken) return false;
    try {
      await deps.refreshTokens(refreshToken);
    } catch (error) {
      if ((error as Error | undefined)?.name === 'InvalidGrantError') signOutHere();
      return false;
    }
    // Not awaited: the requests waiting for this refresh go on at once, and a 401 on this profile
    // request must not wait for the very refresh that is still finishing.
    void loadProfile().then((profile) => {
      if (profile && getStoredTokens().accessToken) publishUser(profile);
    });
    return true;
  }

  async function runStart(live: () => boolean): Promise<void> {
    deps.setAccessTokenGetter(() => getValidAccessToken());
    deps.setRefreshCallback(refreshCallback);
    try {
      deps.consumeDesktopOAuthRedirect();
    } catch {
      // A broken redirect address must not keep the client from starting.
    }

    const { accessToken, refreshToken, expiresAt } = getStoredTokens();
    if (!accessToken) {
      if (live()) store.setState(SIGNED_OUT, true);
      return;
    }
    const cached = readProfile(getCached('profile'));
    if (cached && live()) publish({ user: cached, isInitialized: true, isLoading: false });

    let fresh: Profile | null = null;
    if (isTokenValid(expiresAt)) fresh = await loadProfile();
    else if (refreshToken && (await deps.tryRefresh())) fresh = await loadProfile();
    if (!live()) return;

    // The refresh token disappears only when the service refused it (or the user signed out meanwhile).
    if (refreshToken && !getStoredTokens().refreshToken) {
      signOutHere();
      return;
    }
    if (fresh) setCached('profile', fresh);
    publish({ user: fresh ?? store.getState().user ?? cached, isInitialized: true, isLoading: false });
  }

  let startRun: Promise<void> | null = null;
  let owners = 0;

  return {
    store,

    /**
     * Runs the start once per page. The returned function releases the caller; results that arrive
     * when no caller is left are dropped (a view torn down and mounted again keeps them).
     */
    start(): () => void {
      owners += 1;
      startRun ??= runStart(() => owners > 0);
      let released = false;
      return () => {
        if (!released) owners -= 1;
        released = true;
      };
    },

    /** Resolves once the start has finished; for callers that must not race it. */
    started(): Promise<void> {
      return startRun ?? Promise.resolve();
    },

    refreshCallback,

    async login(email: string, password: string, code?: string): Promise<void> {
      publish({ isLoading: true, error: null });
      try {
        await deps.loginWithPassword(email, password, code);
        let profile: Profile;
        try {
          profile = await deps.getProfile();
        } catch (error) {
          // Tokens without a profile would sign the user in on the next start after a failed sign-in.
          clearStoredTokens();
          throw error;
        }
        setCached('profile', profile);
        store.setState({ user: profile, isInitialized: true, isLoading: false, error: null }, true);
      } catch (error) {
        publish({ isLoading: false, error: authFailureText(error, t('auth.login.failed')) });
        throw error;
      }
    },

    logout(): void {
      publish({ isLoading: true });
      signOutHere();
    },

    /** Registers; true on success. Registration does not sign in. */
    async register(email: string, password: string, firstName: string, lastName: string, confirmation: string): Promise<boolean> {
      publish({ isLoading: true, error: null });
      const trimmedEmail = email.trim();
      try {
        await deps.registerAccount({
          email: trimmedEmail,
          password,
          first_name: firstName.trim() || trimmedEmail,
          last_name: lastName.trim(),
          password_confirmation: confirmation,
        });
        publish({ isLoading: false });
        return true;
      } catch (error) {
        publish({ isLoading: false, error: authFailureText(error, t('auth.register.failed')) });
        return false;
      }
    },

    clearError(): void {
      publish({ error: null });
    },

    /** Reloads the profile; on success it replaces `user`. */
    async refreshProfile(): Promise<Profile | null> {
      const profile = await loadProfile();
      if (profile) publishUser(profile);
      return profile;
    },

    replaceUser(profile: Profile): void {
      publishUser(profile);
    },

    async resendVerification(email: string): Promise<ResendResult> {
      try {
        await deps.resendVerificationMail(email);
        return { ok: true };
      } catch (error) {
        return { ok: false, message: messageOf(error, t('auth.verify_email.failed')) };
      }
    },
  };
}

export type Session = ReturnType<typeof createSession>;

export const session: Session = createSession({
  getProfile,
  loginWithPassword,
  registerAccount,
  resendVerificationMail,
  refreshTokens: async (refreshToken) => (await loadClient()).refreshTokens(refreshToken),
  tryRefresh,
  setAccessTokenGetter,
  setRefreshCallback,
  consumeDesktopOAuthRedirect: () => {
    consumeDesktopOAuthRedirect(Date.now(), (detail) => toast.error(t('auth.google.failed'), detail));
  },
});

export const sessionStore: StoreApi<SessionState> = session.store;

export function useSession<T>(selector: (state: SessionState) => T): T {
  return useStore(sessionStore, selector);
}

/** Called once by the root layout; returns its teardown. */
export function startSession(): () => void {
  return session.start();
}
