/** The signed-in user's own records: profile, password, photo, two-factor; and the feature flags. */
import { Hono, type Context, type MiddlewareHandler } from 'hono';
import QRCode from 'qrcode';
import { MIN_PASSWORD_LENGTH, invalid, jsonBody, text, type Deps, type Env } from '../http.ts';
import { hashPassword, verifyPassword } from '../passwords.ts';
import type { User } from '../store.ts';
import { checkTotp, newTotpSecret, totpUri } from '../totp.ts';

const NICKNAME_PATTERN = /^[a-z0-9_.]{3,30}$/i;
const DAY_MS = 86_400_000;
const MAX_PHOTO_BYTES = 5 * 1024 * 1024;

export const FEATURE_FLAGS = { calls_group_voice: true, calls_group_video: false };

export function profileOf(user: User) {
  return {
    id: user.id,
    email: user.email,
    nickname: user.nickname,
    username: user.username,
    first_name: user.firstName,
    last_name: user.lastName,
    photo: user.photo,
    email_verified: user.emailVerified,
    two_factor_enabled: user.totpSecret !== null,
    quick_chat_neural_network_id: user.quickChatNetworkId,
    quick_chat_model: user.quickChatModel,
  };
}

/**
 * The session behind the request's bearer token. With `allowQuery` the token may also come as the
 * query parameter `token`: event streams and downloads are opened where no header can be set.
 */
export function authenticate({ store }: Pick<Deps, 'store'>, c: Context, allowQuery = false) {
  const match = /^Bearer (\S+)$/.exec(c.req.header('authorization') ?? '');
  const token = match?.[1] ?? (allowQuery ? c.req.query('token') : undefined);
  return token ? store.authenticate(token) : null;
}

export function requireUser(deps: Deps, options: { allowQuery?: boolean } = {}): MiddlewareHandler<Env> {
  return async (c, next) => {
    const session = authenticate(deps, c, options.allowQuery);
    if (!session) return c.json({ message: 'Unauthenticated.' }, 401);
    c.set('user', session.user);
    c.set('sessionId', session.sessionId);
    await next();
  };
}

export function accountRoutes(deps: Deps, photos: Map<string, { type: string; bytes: Uint8Array }>) {
  const { store, options } = deps;
  const app = new Hono<Env>();

  app.get('/features', (c) => c.json({ flags: FEATURE_FLAGS }));

  app.use('/user/*', requireUser(deps));

  app.get('/user/profile', (c) => c.json({ data: profileOf(c.get('user')) }));

  const cooldownDays = (user: User): number => {
    if (user.nicknameChangedAt === null) return 0;
    const until = user.nicknameChangedAt + options.nicknameCooldownDays * DAY_MS;
    return Math.max(0, Math.ceil((until - Date.now()) / DAY_MS));
  };

  app.get('/user/profile/username/check', (c) => {
    const user = c.get('user');
    const wanted = (c.req.query('username') ?? '').trim();
    const holder = store.findByNickname(wanted);
    const available = NICKNAME_PATTERN.test(wanted) && (!holder || holder.id === user.id);
    return c.json({ data: { username: wanted, available, cooldown_days_remaining: cooldownDays(user) } });
  });

  app.put('/user/profile', async (c) => {
    const user = c.get('user');
    const body = await jsonBody(c);
    if (typeof body.nickname === 'string' && body.nickname.trim() !== user.nickname) {
      const nickname = body.nickname.trim();
      const days = cooldownDays(user);
      if (days > 0) return invalid(c, { nickname: [`You can change your username in ${days} day(s).`] });
      if (!NICKNAME_PATTERN.test(nickname)) {
        return invalid(c, { nickname: ['Use 3 to 30 letters, digits, "_" or ".".'] });
      }
      const holder = store.findByNickname(nickname);
      if (holder && holder.id !== user.id) return invalid(c, { nickname: ['This username is already taken'] });
      user.nickname = nickname;
      user.username = nickname;
      user.nicknameChangedAt = Date.now();
    }
    if (typeof body.name === 'string' && body.name.trim()) user.firstName = body.name.trim();
    if (typeof body.last_name === 'string') user.lastName = body.last_name.trim();
    return c.json({ data: profileOf(user) });
  });

  app.put('/user/profile/password', async (c) => {
    const user = c.get('user');
    const body = await jsonBody(c);
    const next = text(body.new_password);
    if (!verifyPassword(text(body.current_password), user.passwordHash)) {
      return invalid(c, { current_password: ['The current password is incorrect.'] });
    }
    if (next.length < MIN_PASSWORD_LENGTH) {
      return invalid(c, { new_password: [`The new password must be at least ${MIN_PASSWORD_LENGTH} characters.`] });
    }
    if (next !== text(body.new_password_confirmation)) {
      return invalid(c, { new_password: ['The new password confirmation does not match.'] });
    }
    user.passwordHash = hashPassword(next);
    store.endSessions(user.id, c.get('sessionId'));
    return c.json({ message: 'Password changed.' });
  });

  app.post('/user/profile/photo', async (c) => {
    const user = c.get('user');
    const form = await c.req.parseBody();
    const photo = form.photo;
    if (!(photo instanceof File)) return invalid(c, { photo: ['The photo field is required.'] });
    if (!photo.type.startsWith('image/')) return invalid(c, { photo: ['The photo must be an image.'] });
    if (photo.size > MAX_PHOTO_BYTES) return invalid(c, { photo: ['The photo may not be larger than 5 MB.'] });
    const name = `${user.id}-${Date.now()}.${photo.type.slice('image/'.length).replace(/[^a-z0-9]/g, '') || 'img'}`;
    photos.set(name, { type: photo.type, bytes: new Uint8Array(await photo.arrayBuffer()) });
    user.photo = `/storage/photos/${name}`;
    return c.json({ data: profileOf(user) });
  });

  app.get('/user/two-factor', (c) => c.json({ data: { enabled: c.get('user').totpSecret !== null } }));

  app.post('/user/two-factor/enroll', async (c) => {
    const user = c.get('user');
    if (user.totpSecret) return c.json({ message: 'Two-factor authentication is already on.' }, 409);
    user.pendingTotpSecret = newTotpSecret();
    const qr = await QRCode.toString(totpUri(user.pendingTotpSecret, user.email), { type: 'svg', margin: 1 });
    return c.json({ data: { secret: user.pendingTotpSecret, qr_svg: qr } });
  });

  app.post('/user/two-factor/confirm', async (c) => {
    const user = c.get('user');
    if (!user.pendingTotpSecret) return c.json({ message: 'Start the set-up first.' }, 409);
    if (!checkTotp(user.pendingTotpSecret, text((await jsonBody(c)).code).trim())) {
      return c.json({ message: 'The code is invalid.' }, 422);
    }
    user.totpSecret = user.pendingTotpSecret;
    user.pendingTotpSecret = null;
    return c.json({ message: 'Two-factor authentication enabled.' });
  });

  app.post('/user/two-factor/disable', async (c) => {
    const user = c.get('user');
    if (!user.totpSecret) return c.json({ message: 'Two-factor authentication is not on.' }, 409);
    if (!checkTotp(user.totpSecret, text((await jsonBody(c)).code).trim())) {
      return c.json({ message: 'The code is invalid.' }, 422);
    }
    user.totpSecret = null;
    return c.json({ message: 'Two-factor authentication turned off.' });
  });

  return app;
}
