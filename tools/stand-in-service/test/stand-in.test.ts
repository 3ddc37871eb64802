import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, beforeEach, describe, it } from 'node:test';
import { createStandIn } from '../src/app.ts';
import { DEMO_GOOGLE_CLIENT_ID, DEMO_PASSWORD, DEMO_TOTP_SECRET, readOptions } from '../src/options.ts';
import { currentTotp } from '../src/totp.ts';

const ORIGIN = 'http://127.0.0.1:8787';
const clientDir = mkdtempSync(join(tmpdir(), 'standin-client-'));
mkdirSync(join(clientDir, 'assets'));
writeFileSync(join(clientDir, 'index.html'), '<!doctype html><title>client</title>');
writeFileSync(join(clientDir, 'assets', 'index-abc.js'), 'console.log(1)');
after(() => rmSync(clientDir, { recursive: true, force: true }));

const standIn = createStandIn(readOptions(['--client', clientDir], {}));
const { app, deps } = standIn;
beforeEach(() => deps.reset());

const TOKEN_PATH = '/auth/realms/quorble/protocol/openid-connect/token';

function passwordGrant(fields: Record<string, string>) {
  const form = new URLSearchParams({ grant_type: 'password', client_id: 'quorble-api', scope: 'openid offline_access', ...fields });
  return app.request(TOKEN_PATH, { method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded' }, body: form.toString() });
}

function post(path: string, body: unknown, headers: Record<string, string> = {}) {
  return app.request(path, { method: 'POST', headers: { 'Content-Type': 'application/json', ...headers }, body: JSON.stringify(body) });
}

async function signIn(email = 'ada@quorble.test') {
  const res = await passwordGrant({ username: email, password: DEMO_PASSWORD });
  assert.equal(res.status, 200);
  return (await res.json()) as { access_token: string; refresh_token: string; expires_in: number };
}

describe('password grant', () => {
  it('answers seeded accounts the way the identity server does', async () => {
    const cases: { fields: Record<string, string>; status: number; description?: string }[] = [
      { fields: { username: 'ada@quorble.test', password: DEMO_PASSWORD }, status: 200 },
      { fields: { username: 'ADA@quorble.test', password: DEMO_PASSWORD }, status: 200 },
      { fields: { username: 'ada@quorble.test', password: 'wrong' }, status: 401, description: 'Invalid user credentials' },
      { fields: { username: 'nobody@quorble.test', password: DEMO_PASSWORD }, status: 401, description: 'Invalid user credentials' },
      { fields: { username: 'new@quorble.test', password: DEMO_PASSWORD }, status: 400, description: 'Account is not fully set up' },
      // an unverified address is only revealed to someone who knows the password
      { fields: { username: 'new@quorble.test', password: 'wrong' }, status: 401, description: 'Invalid user credentials' },
      { fields: { username: 'tfa@quorble.test', password: DEMO_PASSWORD }, status: 401, description: 'Invalid user credentials' },
      { fields: { username: 'tfa@quorble.test', password: DEMO_PASSWORD, totp: '000000' }, status: 401 },
      { fields: { username: 'tfa@quorble.test', password: DEMO_PASSWORD, totp: currentTotp(DEMO_TOTP_SECRET) }, status: 200 },
      { fields: { username: 'ada@quorble.test', password: DEMO_PASSWORD, client_id: 'other' }, status: 401 },
      { fields: { username: 'ada@quorble.test', password: DEMO_PASSWORD, grant_type: 'client_credentials' }, status: 400 },
    ];
    for (const { fields, status, description } of cases) {
      const res = await passwordGrant(fields);
      const body = (await res.json()) as Record<string, unknown>;
      assert.equal(res.status, status, JSON.stringify(fields));
      if (description) assert.equal(body.error_description, description);
      if (status === 200) assert.ok(body.access_token && body.refresh_token && body.expires_in === 300);
    }
  });

  it('asks for a code only after the right password came without one', async () => {
    const check = async () => ((await (await post('/app/api/auth/two-factor/check', { email: 'tfa@quorble.test' })).json()) as { data: { required: boolean } }).data.required;
    assert.equal(await check(), false);
    await passwordGrant({ username: 'tfa@quorble.test', password: 'wrong' });
    assert.equal(await check(), false);
    await passwordGrant({ username: 'tfa@quorble.test', password: DEMO_PASSWORD });
    assert.equal(await check(), true);
  });
});

describe('demo accounts as the run script and README announce them', () => {
  const repo = join(import.meta.dirname, '../../..');
  const announced = (file: string) => {
    const whole = readFileSync(join(repo, file), 'utf8');
    // The README names other seeded accounts elsewhere; its Run section is what a new user reads.
    const text = file.endsWith('.md') ? whole.split(/^## /m).find((part) => part.startsWith('Run'))! : whole;
    return { emails: [...new Set(text.match(/[a-z]+@quorble\.test/g))], password: /"?`?(quorble-[a-z]+)`?"?/.exec(text)?.[1] };
  };
  for (const file of ['scripts/run.sh', 'README.md']) {
    it(`${file} names accounts that sign in with the password it gives`, async () => {
      const { emails, password } = announced(file);
      assert.ok(emails.length >= 2, `${file} names the demo accounts`);
      assert.equal(password, DEMO_PASSWORD);
      for (const username of emails) assert.equal((await passwordGrant({ username, password })).status, 200, username);
    });
  }
});

describe('tokens', () => {
  it('refuses expired access tokens and trades a refresh token exactly once', async () => {
    const tokens = await signIn();
    const profile = (token: string) => app.request('/app/api/v1/user/profile', { headers: { Authorization: `Bearer ${token}` } });
    assert.equal((await profile(tokens.access_token)).status, 200);
    deps.store.expireAccessTokens();
    assert.equal((await profile(tokens.access_token)).status, 401);

    const first = await post('/app/api/auth/refresh-token', { refresh_token: tokens.refresh_token });
    assert.equal(first.status, 200);
    const renewed = (await first.json()) as { access_token: string };
    assert.equal((await profile(renewed.access_token)).status, 200);

    const again = await post('/app/api/auth/refresh-token', { refresh_token: tokens.refresh_token });
    assert.equal(again.status, 401);
    assert.equal(((await again.json()) as { error: string }).error, 'invalid_grant');
  });

  it('gives injected failures the CORS headers, so a page can read them', async () => {
    await post('/__control/fail', { path: '/app/api/auth/refresh-token', status: 503, times: 1 });
    const res = await post('/app/api/auth/refresh-token', { refresh_token: 'x' }, { Origin: 'quorble://app' });
    assert.equal(res.status, 503);
    assert.equal(res.headers.get('access-control-allow-origin'), 'quorble://app');
    assert.equal((await post('/app/api/auth/refresh-token', { refresh_token: 'x' })).status, 401);
  });

  it('lets only the client origins call across origins', async () => {
    for (const [origin, allowed] of [
      ['quorble://app', true],
      ['http://127.0.0.1:5173', true],
      ['http://localhost:4173', true],
      ['https://evil.example', false],
      ['http://127.0.0.1.evil.example', false],
    ] as const) {
      const res = await app.request('/app/api/v1/features', { headers: { Origin: origin } });
      assert.equal(res.headers.get('access-control-allow-origin'), allowed ? origin : null, origin);
    }
  });
});

describe('account recovery', () => {
  it('throttles reset mails per address and reports the wait', async () => {
    assert.equal((await post('/app/api/auth/forgot-password', { email: 'ada@quorble.test' })).status, 200);
    const res = await post('/app/api/auth/forgot-password', { email: 'ada@quorble.test' });
    assert.equal(res.status, 429);
    const body = (await res.json()) as { retry_after: number };
    assert.ok(body.retry_after > 0 && body.retry_after <= 60);
    assert.equal(res.headers.get('retry-after'), String(body.retry_after));
    // unknown addresses get the same answer and no mail
    assert.equal((await post('/app/api/auth/forgot-password', { email: 'ghost@quorble.test' })).status, 200);
    assert.equal(deps.store.outbox.length, 1);
  });

  it('resets the password with the mailed link once, and ends the old sessions', async () => {
    const old = await signIn();
    await post('/app/api/auth/forgot-password', { email: 'ada@quorble.test' });
    const link = new URL(deps.store.outbox[0]!.link);
    assert.equal(link.pathname, '/reset-password');
    const reset = { email: link.searchParams.get('email'), token: link.searchParams.get('token'), password: 'brand-new-pass', password_confirmation: 'brand-new-pass' };
    assert.equal((await post('/app/api/auth/reset-password', reset)).status, 200);
    assert.equal((await post('/app/api/auth/reset-password', reset)).status, 422);
    assert.equal((await post('/app/api/auth/refresh-token', { refresh_token: old.refresh_token })).status, 401);
    assert.equal((await passwordGrant({ username: 'ada@quorble.test', password: 'brand-new-pass' })).status, 200);
  });

  it('registers, mails a verification link, and the link lands on the client page', async () => {
    const res = await post('/app/api/auth/register', {
      email: 'fresh@quorble.test', password: 'long-enough', password_confirmation: 'long-enough', first_name: 'Fresh', last_name: '',
    });
    assert.equal(res.status, 201);
    assert.equal((await passwordGrant({ username: 'fresh@quorble.test', password: 'long-enough' })).status, 400);
    const link = new URL(deps.store.outbox.at(-1)!.link);
    const verified = await app.request(link.pathname + link.search);
    assert.equal(verified.status, 302);
    assert.equal(verified.headers.get('location'), `${ORIGIN}/email-verified`);
    assert.equal((await passwordGrant({ username: 'fresh@quorble.test', password: 'long-enough' })).status, 200);
    const duplicate = await post('/app/api/auth/register', {
      email: 'fresh@quorble.test', password: 'long-enough', password_confirmation: 'long-enough', first_name: 'F',
    });
    assert.equal(duplicate.status, 422);
    assert.match(((await duplicate.json()) as { message: string }).message, /already been taken/);
  });
});

describe('Google sign-in', () => {
  const authorize = (params: Record<string, string>) =>
    app.request(`/google/o/oauth2/v2/auth?${new URLSearchParams({ client_id: DEMO_GOOGLE_CLIENT_ID, response_type: 'code', scope: 'openid email profile', ...params })}`);
  const approve = (params: Record<string, string>) =>
    app.request('/google/o/oauth2/v2/auth/approve', {
      method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body: new URLSearchParams({ client_id: DEMO_GOOGLE_CLIENT_ID, ...params }).toString(),
    });

  it('refuses redirect addresses that are not the client callback or the native callback', async () => {
    for (const redirect of ['https://evil.example/oauth/callback', 'http://127.0.0.1:5173/elsewhere', 'javascript:alert(1)']) {
      assert.equal((await authorize({ redirect_uri: redirect, state: 'x' })).status, 400, redirect);
    }
    assert.equal((await authorize({ redirect_uri: 'http://127.0.0.1:5173/oauth/callback', state: 'x' })).status, 200);
  });

  it('browser flow: the code is exchanged once, only with its own redirect address', async () => {
    const redirect = 'http://127.0.0.1:5173/oauth/callback';
    const back = new URL((await approve({ redirect_uri: redirect, state: 'google.abc', account: 'gina@quorble.test' })).headers.get('location')!);
    assert.equal(back.origin + back.pathname, redirect);
    assert.equal(back.searchParams.get('state'), 'google.abc');
    const code = back.searchParams.get('code')!;
    assert.equal((await post('/app/api/auth/google', { code, redirect_uri: 'http://127.0.0.1:9999/oauth/callback' })).status, 400);

    const fresh = new URL((await approve({ redirect_uri: redirect, state: 's', account: 'gina@quorble.test' })).headers.get('location')!);
    const ok = await post('/app/api/auth/google', { code: fresh.searchParams.get('code'), redirect_uri: redirect });
    assert.equal(ok.status, 200);
    const tokens = (await ok.json()) as { access_token: string };
    const profile = await app.request('/app/api/v1/user/profile', { headers: { Authorization: `Bearer ${tokens.access_token}` } });
    assert.equal(((await profile.json()) as { data: { email: string } }).data.email, 'gina@quorble.test');
  });

  it('desktop flow: the native callback sends the tokens to the client start page', async () => {
    const nativeCallback = `${ORIGIN}/app/api/auth/google/native-callback`;
    const state = 'desktop.0123456789abcdef';
    const back = new URL((await approve({ redirect_uri: nativeCallback, state, account: 'ada@quorble.test' })).headers.get('location')!);
    const res = await app.request(back.pathname + back.search);
    assert.equal(res.status, 302);
    const start = new URL(res.headers.get('location')!);
    assert.equal(start.protocol + '//' + start.host + start.pathname, 'quorble://app/');
    assert.ok(start.searchParams.get('access_token') && start.searchParams.get('refresh_token'));
    assert.equal(start.searchParams.get('expires_in'), '300');
    // The client's own state comes back, so that it can tell its sign-in from another.
    assert.equal(start.searchParams.get('state'), state);
    assert.equal(res.headers.get('cache-control'), 'no-store');

    const forged = new URL((await app.request(`${back.pathname}?code=${back.searchParams.get('code')}&state=other`)).headers.get('location')!);
    assert.equal(forged.searchParams.get('error'), 'invalid_state');
    assert.equal(forged.searchParams.get('state'), 'other');
  });
});

describe('account', () => {
  it('sets up two-factor with a confirmed code and turns it off again', async () => {
    const { access_token } = await signIn();
    const auth = { Authorization: `Bearer ${access_token}` };
    const enroll = (await (await post('/app/api/v1/user/two-factor/enroll', {}, auth)).json()) as { data: { secret: string; qr_svg: string } };
    assert.match(enroll.data.qr_svg, /^<svg/);
    assert.equal((await post('/app/api/v1/user/two-factor/confirm', { code: '000000' }, auth)).status, 422);
    assert.equal((await post('/app/api/v1/user/two-factor/confirm', { code: currentTotp(enroll.data.secret) }, auth)).status, 200);
    const status = await app.request('/app/api/v1/user/two-factor', { headers: auth });
    assert.deepEqual(await status.json(), { data: { enabled: true } });
    assert.equal((await post('/app/api/v1/user/two-factor/disable', { code: currentTotp(enroll.data.secret) }, auth)).status, 200);
  });

  it('checks and changes the nickname, then holds further changes for the cooldown', async () => {
    const { access_token } = await signIn();
    const auth = { Authorization: `Bearer ${access_token}` };
    const check = async (name: string) =>
      ((await (await app.request(`/app/api/v1/user/profile/username/check?username=${name}`, { headers: auth })).json()) as { data: { available: boolean; cooldown_days_remaining: number } }).data;
    assert.equal((await check('tess')).available, false);
    assert.equal((await check('ada_l')).available, true);
    const put = (body: unknown) => app.request('/app/api/v1/user/profile', { method: 'PUT', headers: { ...auth, 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
    assert.equal((await put({ nickname: 'ada_l' })).status, 200);
    assert.equal((await check('ada_x')).cooldown_days_remaining, 30);
    assert.equal((await put({ nickname: 'ada_x' })).status, 422);
  });
});

describe('client files', () => {
  it('serves files and falls back to the client page, never outside its directory', async () => {
    assert.equal(await (await app.request('/assets/index-abc.js')).text(), 'console.log(1)');
    for (const path of ['/login', '/call/join/abc', '/%2e%2e/%2e%2e/etc/passwd', '/assets/../../secret']) {
      const res = await app.request(path);
      assert.equal(res.status, 200, path);
      assert.match(await res.text(), /<title>client<\/title>/, path);
    }
    assert.equal((await app.request('/app/api/v1/nothing')).status, 404);
  });
});
