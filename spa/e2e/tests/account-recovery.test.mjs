import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { origin, PASSWORD, service, signedInShell, signIn, storageOf, useBrowser } from '../lib/harness.mjs';

describe('registration and recovery', () => {
  const t = useBrowser();

  it('registration leads to verify-email; the mailed link verifies; then sign-in works', async () => {
    const { page } = t;
    await page.goto(`${origin}/register`);
    const submit = page.getByRole('button', { name: 'Register' });
    await page.getByLabel('Email').fill('  fresh@quorble.test ');
    await page.getByLabel('Password', { exact: true }).fill('fresh-password');
    await page.getByLabel('Confirm password').fill('fresh-passwort');
    await page.getByText('Passwords do not match').waitFor();
    assert.equal(await submit.isDisabled(), true);
    await page.getByLabel('Confirm password').fill('fresh-password');
    await submit.click();

    await page.waitForURL(`${origin}/verify-email?email=fresh%40quorble.test`);
    await page.getByText('We sent a verification link to fresh@quorble.test. Click it to activate your account.').waitFor();
    // registration does not sign in
    assert.equal((await storageOf(page)).kc_access_token, undefined);

    await page.getByRole('button', { name: 'Resend email' }).click();
    await page.getByText('Verification email sent. Check your inbox.').waitFor();
    const mails = await service.outbox('fresh@quorble.test');
    assert.equal(mails.length, 2);
    const users = await (await fetch(`${origin}/__control/users`)).json();
    // the blank first name was sent as the e-mail, which the stand-in keeps as the first name
    assert.ok(users.users.some((u) => u.email === 'fresh@quorble.test' && !u.email_verified));

    await page.goto(mails.at(-1).link);
    await page.waitForURL(`${origin}/email-verified`);
    await page.getByText('Email verified!').waitFor();
    await page.getByRole('button', { name: 'Go to Login' }).click();
    await page.waitForURL(`${origin}/login`);
    await signIn(page, 'fresh@quorble.test', 'fresh-password');
    await signedInShell(page);
  });

  it('a registration refused by the service shows its message', async () => {
    await t.page.goto(`${origin}/register`);
    await t.page.getByLabel('Email').fill('ada@quorble.test');
    await t.page.getByLabel('First name').fill('Ada');
    await t.page.getByLabel('Password', { exact: true }).fill(PASSWORD);
    await t.page.getByLabel('Confirm password').fill(PASSWORD);
    await t.page.getByRole('button', { name: 'Register' }).click();
    await t.page.getByText('The email has already been taken.').waitFor();
    assert.equal(new URL(t.page.url()).pathname, '/register');
  });

  it('forgot password: sent, then throttled with the wait; the mailed link resets the password', async () => {
    const { page } = t;
    await page.goto(`${origin}/forgot-password`);
    await page.getByLabel('Email').fill('ada@quorble.test');
    await page.getByRole('button', { name: 'Send reset link' }).click();
    await page.getByText('Check your email for the reset link. It expires in 60 minutes.').waitFor();

    await page.goto(`${origin}/forgot-password`);
    await page.getByLabel('Email').fill('ada@quorble.test');
    await page.getByRole('button', { name: 'Send reset link' }).click();
    await page.getByText(/^Too many requests\. Please wait \d+ seconds before trying again\.$/).waitFor();

    const [mail] = await service.outbox('ada@quorble.test');
    await page.goto(mail.link);
    await page.getByLabel('New password', { exact: true }).fill('another-password');
    await page.getByLabel('Confirm new password').fill('another-password');
    await page.getByRole('button', { name: 'Reset password' }).click();
    await page.getByText('Password reset successfully. Please log in.').waitFor();

    await signIn(page, 'ada@quorble.test', 'another-password');
    await signedInShell(page);
  });

  it('a reset link without its token says so and sends nothing', async () => {
    await service.clearRequests();
    await t.page.goto(`${origin}/reset-password?email=ada%40quorble.test`);
    await t.page.getByText('This reset link is invalid or has expired. Please request a new one.').waitFor();
    const sent = (await service.requests()).filter((r) => r.path.startsWith('/app/api/auth/reset-password'));
    assert.deepEqual(sent, []);
  });
});
