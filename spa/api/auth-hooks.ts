/**
 * How the session plugs into the service client: the access token getter and the refresh routine,
 * with the coordinator that makes a refresh single-flight. Apart from `client.ts` so that the
 * session can plug in at start without loading the HTTP library, which the sign-in form never needs.
 */

type AccessTokenGetter = () => string | null;
let accessTokenGetter: AccessTokenGetter | null = null;

export function setAccessTokenGetter(getter: AccessTokenGetter | null): void {
  accessTokenGetter = getter;
}

export function getStoredAccessToken(): string | null {
  if (!accessTokenGetter) return null;
  try {
    return accessTokenGetter() || null;
  } catch {
    return null;
  }
}

type RefreshCallback = () => Promise<boolean>;
let refreshCallback: RefreshCallback | null = null;
let refreshInFlight: Promise<boolean> | null = null;

export function setRefreshCallback(callback: RefreshCallback | null): void {
  refreshCallback = callback;
}

/**
 * Runs the session's refresh; every caller that arrives while one runs shares it. A callback that
 * throws counts as a failed refresh.
 */
export function tryRefresh(): Promise<boolean> {
  const callback = refreshCallback;
  if (!callback) return Promise.resolve(false);
  refreshInFlight ??= (async () => {
    try {
      return (await callback()) === true;
    } catch {
      return false;
    } finally {
      refreshInFlight = null;
    }
  })();
  return refreshInFlight;
}
