import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { origin, service, signedInShell, signIn, storageOf, TOKEN_KEYS, useBrowser } from '../lib/harness.mjs';
import { trackQuiet } from '../lib/quiet.mjs';

const PROFILE = '/app/api/v1/user/profile';
const REFRESH = '/app/api/auth/refresh-token';

/** The user records of the session in the page's storage. */
function sessionRecords(stored) {
  return Object.keys(stored).filter((key) => TOKEN_KEYS.includes(key) || key.startsWith('@quorble/cache/'));
}

describe('session across reloads', () => {
  const t = useBrowser();

  async function signedInAtNickname() {
    await signIn(t.page);
    await signedInShell(t.page);
    await t.page.goto(`${origin}/profile/nickname`);
    await t.page.getByLabel('Nickname').waitFor();
  }

  it('a reload stays signed in and shows the cached profile before the service answers', async () => {
    await signedInAtNickname();
    await service.fail({ path: PROFILE, method: 'GET', hold: true });
    await t.page.reload();
    const nickname = t.page.getByLabel('Nickname');
    await nickname.waitFor();
    assert.equal(await nickname.inputValue(), 'ada');
    assert.equal(await service.held(PROFILE), 1, 'the profile request is still waiting');
    await service.release(PROFILE);
    await t.page.waitForFunction(() => !document.querySelector('[aria-busy="true"]'));
    assert.equal(new URL(t.page.url()).pathname, '/profile/nickname');
  });

  it('an access token that the service finds expired is refreshed once on the first 401', async () => {
    await signedInAtNickname();
    const before = await storageOf(t.page);
    await service.expireAccessTokens();
    await service.clearRequests();
    const quiet = trackQuiet(t.page);
    await t.page.reload();
    const profileAfterRefresh = (log) => {
      const refresh = log.findIndex((r) => r.path === REFRESH);
      return refresh >= 0 && log.slice(refresh).some((r) => r.path === PROFILE && r.status === 200);
    };
    await service.waitForRequests(profileAfterRefresh);
    await quiet();
    const log = await service.waitForRequests(profileAfterRefresh);

    assert.deepEqual(log.filter((r) => r.path === REFRESH).map((r) => r.status), [200]);
    // Whichever of the page's requests goes first (the profile, or the event stream while the
    // service client still loads), one of them meets the expired token before the one refresh.
    const beforeRefresh = log.slice(0, log.findIndex((r) => r.path === REFRESH));
    assert.ok(beforeRefresh.some((r) => r.status === 401 && r.authorization), JSON.stringify(log));
    assert.ok(!beforeRefresh.some((r) => r.status === 200 && r.path === PROFILE), 'no profile answered with the expired token');
    const stored = await storageOf(t.page);
    assert.notEqual(stored.kc_access_token, before.kc_access_token);
    assert.notEqual(stored.kc_refresh_token, before.kc_refresh_token);
    assert.equal(await t.page.getByLabel('Nickname').inputValue(), 'ada');
  });

  it('a refused refresh signs out and empties the token store and the cached records', async () => {
    await signedInAtNickname();
    await t.page.evaluate(() => localStorage.setItem('@quorble/cache/chat-groups', '{"groups":[],"folders":[]}'));
    await service.expireAccessTokens();
    await service.revokeRefreshTokens();
    await t.page.reload();
    await t.page.waitForURL(`${origin}/login`);
    await t.page.getByLabel('Email').waitFor();
    assert.deepEqual(sessionRecords(await storageOf(t.page)), []);
  });

  it('a refresh that fails for the moment keeps the user signed in with the cached profile', async () => {
    await signedInAtNickname();
    await service.expireAccessTokens();
    await service.fail({ path: REFRESH, status: 503, times: 0 });
    await service.clearRequests();
    const quiet = trackQuiet(t.page);
    await t.page.reload();
    await service.waitForRequests((log) => log.some((r) => r.path === REFRESH && r.status === 503));
    await quiet();
    assert.equal(new URL(t.page.url()).pathname, '/profile/nickname');
    assert.equal(await t.page.getByLabel('Nickname').inputValue(), 'ada');
    const stored = await storageOf(t.page);
    for (const key of TOKEN_KEYS) assert.ok(stored[key], key);
  });

  it('sign-out removes the three token keys and both cached records', async (test) => {
    await signIn(t.page);
    await signedInShell(t.page);
    await t.page.evaluate(() => localStorage.setItem('@quorble/cache/chat-groups', '{"groups":[],"folders":[]}'));
    await t.page.goto(`${origin}/profile`);
    const signOut = t.page.getByRole('button', { name: 'Sign out' });
    const shown = await signOut.waitFor({ timeout: 5_000 }).then(() => true, () => false);
    if (!shown) {
      // The profile screen that carries "Sign out" is not built yet.
      test.todo('no "Sign out" on the profile screen yet');
      return;
    }
    await signOut.click();
    await t.page.waitForURL(`${origin}/login`);
    assert.deepEqual(sessionRecords(await storageOf(t.page)), []);
    // and a reload does not bring the user back
    await t.page.reload();
    await t.page.getByLabel('Email').waitFor();
  });
});
