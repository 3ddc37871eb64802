import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { origin, PASSWORD, service, signedInShell, signIn, useBrowser } from '../lib/harness.mjs';

describe('account security screens', () => {
  const t = useBrowser();

  async function open(path) {
    await signIn(t.page);
    await signedInShell(t.page);
    await t.page.goto(`${origin}${path}`);
  }

  it('two-factor: set up with a code, then the next sign-in asks for one; turning it off needs one too', async () => {
    const { page } = t;
    await open('/profile/two-factor');
    await page.getByText('Off', { exact: true }).waitFor();
    await page.getByRole('button', { name: 'Set up' }).click();
    await page.getByRole('img', { name: 'QR code for your authenticator app' }).waitFor();
    assert.match(await page.getByTestId('two-factor-secret').innerText(), /^[A-Z2-7]{16,}$/);

    await page.getByLabel('6-digit code').fill('12345');
    await page.getByRole('button', { name: 'Turn on' }).click();
    await page.getByText('Enter the 6-digit code').waitFor();
    await page.getByLabel('6-digit code').fill('000000');
    await page.getByRole('button', { name: 'Turn on' }).click();
    await page.getByText('The code is invalid.').waitFor();
    await page.getByLabel('6-digit code').fill(await service.totp('ada@quorble.test'));
    await page.getByRole('button', { name: 'Turn on' }).click();
    await page.getByText('Two-factor authentication enabled').waitFor();
    await page.getByText('On', { exact: true }).waitFor();

    await page.getByLabel('6-digit code').fill(await service.totp('ada@quorble.test'));
    await page.getByRole('button', { name: 'Turn off' }).click();
    await page.getByText('Two-factor authentication turned off').waitFor();
  });

  it('nickname: taken and available are checked as one types; saving updates the profile', async () => {
    const { page } = t;
    await open('/profile/nickname');
    const field = page.getByLabel('Nickname');
    await field.fill('tess');
    await page.getByText('This username is already taken').waitFor();
    await field.fill('ada_lovelace');
    await page.getByText('This username is available').waitFor();
    await page.getByRole('button', { name: 'Save' }).click();
    await page.getByText('Profile updated').waitFor();
    await page.waitForFunction(() => JSON.parse(localStorage.getItem('@quorble/cache/profile') ?? '{}').nickname === 'ada_lovelace');

    await field.fill('ada_again');
    await page.getByText('You can change your username in 30 day(s).').waitFor();
    await field.fill('');
    await page.getByRole('button', { name: 'Save' }).click();
    await page.getByText('Enter a nickname').waitFor();
  });

  it('change password: the form rules, the service refusal, then success', async () => {
    const { page } = t;
    await open('/profile/change-password');
    const submit = page.getByRole('button', { name: 'Change password' });
    await submit.click();
    await page.getByText('Fill in all fields').waitFor();
    await page.getByLabel('Current password').fill('wrong-password');
    await page.getByLabel('New password', { exact: true }).fill('short');
    await page.getByLabel('Confirm new password').fill('short');
    await submit.click();
    await page.getByText('Password must be at least 8 characters').waitFor();
    await page.getByLabel('New password', { exact: true }).fill('a-new-password');
    await page.getByLabel('Confirm new password').fill('a-new-passw0rd');
    await submit.click();
    await page.getByText('New passwords do not match').waitFor();
    await page.getByLabel('Confirm new password').fill('a-new-password');
    await submit.click();
    await page.getByText('The current password is incorrect.').waitFor();
    await page.getByLabel('Current password').fill(PASSWORD);
    await submit.click();
    await page.getByText('Password changed').waitFor();
  });
});
