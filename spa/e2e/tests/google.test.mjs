import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { actAsDesktopHost, origin, service, signedInShell, storageOf, useBrowser } from '../lib/harness.mjs';

describe('Google sign-in', () => {
  const t = useBrowser();

  async function chooseOnGooglePage(name) {
    await t.page.getByRole('heading', { name: 'Choose an account' }).waitFor();
    await t.page.getByRole('button', { name: new RegExp(name) }).click();
  }

  it('in a browser: Google page, callback, code exchange, signed in', async () => {
    const { page } = t;
    await page.goto(`${origin}/login`);
    await page.getByRole('button', { name: 'Continue with Google' }).click();
    const authorize = new URL(page.url());
    assert.equal(authorize.searchParams.get('redirect_uri'), `${origin}/oauth/callback`);
    let callbackUrl;
    page.on('framenavigated', (frame) => {
      if (frame === page.mainFrame() && frame.url().startsWith(`${origin}/oauth/callback?`)) callbackUrl ??= frame.url();
    });
    await chooseOnGooglePage('Gina Google');
    await signedInShell(page);
    const stored = await storageOf(page);
    assert.ok(stored.kc_access_token && stored.kc_refresh_token);
    assert.equal(JSON.parse(stored['@quorble/cache/profile']).email, 'gina@quorble.test');
    const exchanges = (await service.requests()).filter((r) => r.path === '/app/api/auth/google');
    assert.deepEqual(exchanges.map((r) => r.status), [200]);

    // the same callback address loaded again in this browser session is not exchanged again
    assert.match(callbackUrl, /[?&]code=/);
    const seenBefore = (await service.requests()).length;
    await page.goto(callbackUrl);
    await signedInShell(page);
    const again = (await service.requests()).slice(seenBefore).filter((r) => r.path === '/app/api/auth/google');
    assert.deepEqual(again, []);
  });

  it('in a browser: cancelling on the Google page shows the failure', async () => {
    await t.page.goto(`${origin}/login`);
    await t.page.getByRole('button', { name: 'Continue with Google' }).click();
    await t.page.getByRole('button', { name: 'Cancel' }).click();
    await t.page.getByText('Google sign-in failed').waitFor();
    await t.page.getByText('access_denied').waitFor();
    await t.page.getByRole('link', { name: 'Back to login' }).click();
    await t.page.waitForURL(`${origin}/login`);
  });

  it('a callback address that this browser did not ask for is refused', async () => {
    await t.page.goto(`${origin}/oauth/callback?code=planted&state=google`);
    await t.page.getByText('The sign-in request could not be verified. Please try again.').waitFor();
    assert.equal((await storageOf(t.page)).kc_access_token, undefined);
  });

  it('in the desktop host: native redirect with a fresh "desktop." state, tokens taken from the start page', async () => {
    const { page, context } = t;
    await actAsDesktopHost(context);
    await page.goto(`${origin}/login`);
    await page.getByRole('button', { name: 'Continue with Google' }).click();
    const authorize = new URL(page.url());
    assert.match(authorize.searchParams.get('state'), /^desktop\.[0-9a-f]{32}$/);
    assert.equal(authorize.searchParams.get('redirect_uri'), `${origin}/app/api/auth/google/native-callback`);
    await chooseOnGooglePage('Ada Lovelace');
    await signedInShell(page);
    assert.equal(new URL(page.url()).search, '', 'the tokens left the address');
    const stored = await storageOf(page);
    assert.ok(stored.kc_access_token && stored.kc_refresh_token);
    assert.equal(JSON.parse(stored['@quorble/cache/profile']).email, 'ada@quorble.test');
  });

  it('a start page address with tokens that this client did not ask for is not taken', async () => {
    await t.page.goto(`${origin}/?access_token=planted&refresh_token=planted&expires_in=3600`);
    await t.page.waitForURL(`${origin}/login`);
    assert.equal((await storageOf(t.page)).kc_access_token, undefined);
  });
});
