import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { origin, PASSWORD, service, signedInShell, signIn, storageOf, TOKEN_KEYS, useBrowser } from '../lib/harness.mjs';

describe('password sign-in', () => {
  const t = useBrowser();

  it('signs in, stores the tokens and the profile, and opens the signed-in area', async () => {
    await signIn(t.page);
    await signedInShell(t.page);
    assert.equal(new URL(t.page.url()).pathname, '/assistants');
    const stored = await storageOf(t.page);
    for (const key of TOKEN_KEYS) assert.ok(stored[key], key);
    assert.equal(JSON.parse(stored['@quorble/cache/profile']).email, 'ada@quorble.test');
  });

  it('shows refused credentials in the user\'s words and stays on the form', async () => {
    await signIn(t.page, 'ada@quorble.test', 'wrong-password');
    await t.page.getByText('Incorrect email or password.').waitFor();
    assert.equal(new URL(t.page.url()).pathname, '/login');
    assert.equal(await t.page.getByLabel('Code').count(), 0);
  });

  it('two-factor: the code mode, 6 digits only, and editing the e-mail leaves it', async () => {
    const { page } = t;
    await signIn(page, 'tfa@quorble.test');
    const code = page.getByLabel('Code');
    await code.waitFor();
    await page.getByText('Enter the 6-digit code from your authenticator app.').waitFor();
    const submit = page.getByRole('button', { name: 'Sign in', exact: true });
    await code.fill('12a34');
    assert.equal(await code.inputValue(), '1234');
    await code.pressSequentially('5');
    assert.equal(await submit.isDisabled(), true);

    await page.getByLabel('Email').fill('tfa@quorble.tes');
    assert.equal(await code.count(), 0);
    await page.getByLabel('Email').fill('tfa@quorble.test');
    await submit.click();
    await code.waitFor();
    await code.fill(await service.totp('tfa@quorble.test'));
    await code.press('Enter');
    await signedInShell(page);
  });

  it('an unverified address gets the verification prompt with a link carrying it', async () => {
    await signIn(t.page, 'new@quorble.test');
    await t.page.getByText('Please verify your email before logging in.').waitFor();
    await t.page.getByRole('link', { name: 'Verify email' }).click();
    await t.page.waitForURL(`${origin}/verify-email?email=new%40quorble.test`);
    await t.page.getByText('We sent a verification link to new@quorble.test. Click it to activate your account.').waitFor();
  });

  it('a call invitation opened signed out returns to the call after signing in', async () => {
    await t.page.goto(`${origin}/call/join/abc`);
    await t.page.waitForURL(`${origin}/login?redirect=%2Fcall%2Fjoin%2Fabc`);
    await t.page.getByLabel('Email').fill('ada@quorble.test');
    await t.page.getByLabel('Password', { exact: true }).fill(PASSWORD);
    await t.page.getByLabel('Password', { exact: true }).press('Enter');
    await t.page.waitForURL(`${origin}/call/join/abc`);
  });
});
