/**
 * The stand-in's whole state, in memory. `reset` puts it back to the seeded accounts, so tests can
 * start each case from the same place without restarting the process.
 */
import { createHash, randomBytes } from 'node:crypto';
import type { Options } from './options.ts';
import { hashPassword } from './passwords.ts';

export interface User {
  id: number;
  email: string;
  passwordHash: string | null;
  emailVerified: boolean;
  firstName: string;
  lastName: string;
  nickname: string;
  username: string;
  photo: string | null;
  totpSecret: string | null;
  /** Secret handed out by enrolment, active only once a code from it is confirmed. */
  pendingTotpSecret: string | null;
  nicknameChangedAt: number | null;
  /** Last time the right password came without the one-time code the account needs. */
  secondFactorAskedAt: number | null;
  quickChatNetworkId: number | null;
  quickChatModel: string | null;
}

interface IssuedToken {
  userId: number;
  sessionId: string;
  expiresAt: number;
}

export interface TokenAnswer {
  access_token: string;
  expires_in: number;
  refresh_token: string;
  refresh_expires_in: number;
  token_type: 'Bearer';
  scope: string;
  session_state: string;
}

export interface Mail {
  id: number;
  to: string;
  kind: 'verify-email' | 'reset-password';
  subject: string;
  link: string;
  sentAt: string;
}

interface GoogleCode {
  email: string;
  redirectUri: string;
  expiresAt: number;
}

interface ResetToken {
  userId: number;
  expiresAt: number;
}

export const SEEDED_ACCOUNTS = [
  { email: 'ada@quorble.test', firstName: 'Ada', lastName: 'Lovelace', nickname: 'ada', verified: true, twoFactor: false },
  { email: 'tfa@quorble.test', firstName: 'Theo', lastName: 'Factor', nickname: 'theo', verified: true, twoFactor: true },
  { email: 'new@quorble.test', firstName: 'Nina', lastName: 'Newcomer', nickname: 'nina', verified: false, twoFactor: false },
  { email: 'tess@quorble.test', firstName: 'Tess', lastName: 'Tester', nickname: 'tess', verified: true, twoFactor: false },
] as const;

/** Accounts offered by the stand-in Google page; the second one has no Quorble account until it signs in. */
export const GOOGLE_ACCOUNTS = [
  { email: 'ada@quorble.test', name: 'Ada Lovelace' },
  { email: 'gina@quorble.test', name: 'Gina Google' },
] as const;

const RESET_LINK_LIFETIME_MS = 60 * 60_000;
const GOOGLE_CODE_LIFETIME_MS = 5 * 60_000;
const SECOND_FACTOR_WINDOW_MS = 10 * 60_000;

export function randomToken(prefix: string): string {
  return `${prefix}_${randomBytes(32).toString('base64url')}`;
}

function digest(value: string): string {
  return createHash('sha256').update(value).digest('hex');
}

export class Store {
  users = new Map<number, User>();
  private nextUserId = 1;
  private accessTokens = new Map<string, IssuedToken>();
  private refreshTokens = new Map<string, IssuedToken>();
  // Links in mails are single-use secrets; only their digests are kept.
  private verifyTokens = new Map<string, number>();
  private resetTokens = new Map<string, ResetToken>();
  private googleCodes = new Map<string, GoogleCode>();
  private lastResetMail = new Map<string, number>();
  outbox: Mail[] = [];
  accessTtlSeconds: number;
  refreshTtlSeconds: number;
  private readonly seedHash: string;

  constructor(
    private readonly options: Options,
    private readonly now: () => number = Date.now,
  ) {
    this.accessTtlSeconds = options.accessTokenTtlSeconds;
    this.refreshTtlSeconds = options.refreshTokenTtlSeconds;
    this.seedHash = hashPassword(options.demoPassword);
    this.reset();
  }

  reset(): void {
    this.users.clear();
    this.nextUserId = 1;
    this.accessTokens.clear();
    this.refreshTokens.clear();
    this.verifyTokens.clear();
    this.resetTokens.clear();
    this.googleCodes.clear();
    this.lastResetMail.clear();
    this.outbox = [];
    this.accessTtlSeconds = this.options.accessTokenTtlSeconds;
    this.refreshTtlSeconds = this.options.refreshTokenTtlSeconds;
    for (const seed of SEEDED_ACCOUNTS) {
      this.addUser({
        email: seed.email,
        passwordHash: this.seedHash,
        emailVerified: seed.verified,
        firstName: seed.firstName,
        lastName: seed.lastName,
        nickname: seed.nickname,
        username: seed.nickname,
        totpSecret: seed.twoFactor ? this.options.demoTotpSecret : null,
      });
    }
  }

  addUser(fields: Partial<User> & Pick<User, 'email'>): User {
    const id = this.nextUserId++;
    const user: User = {
      id,
      passwordHash: null,
      emailVerified: false,
      firstName: '',
      lastName: '',
      nickname: '',
      username: `user${id}`,
      photo: null,
      totpSecret: null,
      pendingTotpSecret: null,
      nicknameChangedAt: null,
      secondFactorAskedAt: null,
      quickChatNetworkId: null,
      quickChatModel: null,
      ...fields,
    };
    this.users.set(id, user);
    return user;
  }

  findByEmail(email: string): User | undefined {
    const wanted = email.trim().toLowerCase();
    for (const user of this.users.values()) if (user.email.toLowerCase() === wanted) return user;
    return undefined;
  }

  findByNickname(nickname: string): User | undefined {
    const wanted = nickname.toLowerCase();
    for (const user of this.users.values()) {
      if (user.nickname.toLowerCase() === wanted || user.username.toLowerCase() === wanted) return user;
    }
    return undefined;
  }

  // --- tokens -------------------------------------------------------------------------------

  issueTokens(user: User, sessionId = randomToken('ses')): TokenAnswer {
    const now = this.now();
    const access = randomToken('at');
    const refresh = randomToken('rt');
    this.accessTokens.set(access, { userId: user.id, sessionId, expiresAt: now + this.accessTtlSeconds * 1000 });
    this.refreshTokens.set(refresh, { userId: user.id, sessionId, expiresAt: now + this.refreshTtlSeconds * 1000 });
    return {
      access_token: access,
      expires_in: this.accessTtlSeconds,
      refresh_token: refresh,
      refresh_expires_in: this.refreshTtlSeconds,
      token_type: 'Bearer',
      scope: 'openid offline_access email profile',
      session_state: sessionId,
    };
  }

  /** The user and session behind a live access token, or null for unknown and expired ones. */
  authenticate(accessToken: string): { user: User; sessionId: string } | null {
    const issued = this.accessTokens.get(accessToken);
    if (!issued) return null;
    if (issued.expiresAt <= this.now()) {
      this.accessTokens.delete(accessToken);
      return null;
    }
    const user = this.users.get(issued.userId);
    return user ? { user, sessionId: issued.sessionId } : null;
  }

  /** Trades a refresh token for a new pair; the old refresh token is used up, so a stolen copy dies with the next refresh. */
  rotate(refreshToken: string): TokenAnswer | null {
    const issued = this.refreshTokens.get(refreshToken);
    if (!issued) return null;
    this.refreshTokens.delete(refreshToken);
    const user = this.users.get(issued.userId);
    if (!user || issued.expiresAt <= this.now()) return null;
    return this.issueTokens(user, issued.sessionId);
  }

  expireAccessTokens(): number {
    const count = this.accessTokens.size;
    for (const issued of this.accessTokens.values()) issued.expiresAt = 0;
    return count;
  }

  revokeRefreshTokens(): number {
    const count = this.refreshTokens.size;
    this.refreshTokens.clear();
    return count;
  }

  /** Ends every session of the user except `keepSessionId`. */
  endSessions(userId: number, keepSessionId?: string): void {
    for (const map of [this.accessTokens, this.refreshTokens]) {
      for (const [token, issued] of map) {
        if (issued.userId === userId && issued.sessionId !== keepSessionId) map.delete(token);
      }
    }
  }

  // --- second factor ------------------------------------------------------------------------

  noteSecondFactorAsked(user: User): void {
    user.secondFactorAskedAt = this.now();
  }

  /**
   * Whether the sign-in form should ask this address for a code. Only after the right password
   * was given without one, so the answer does not tell strangers which accounts use two factors.
   */
  secondFactorPending(email: string): boolean {
    const user = this.findByEmail(email);
    if (!user?.totpSecret || user.secondFactorAskedAt === null) return false;
    return this.now() - user.secondFactorAskedAt < SECOND_FACTOR_WINDOW_MS;
  }

  // --- mail ---------------------------------------------------------------------------------

  private send(to: string, kind: Mail['kind'], subject: string, link: string): Mail {
    const mail: Mail = { id: this.outbox.length + 1, to, kind, subject, link, sentAt: new Date(this.now()).toISOString() };
    this.outbox.push(mail);
    return mail;
  }

  sendVerification(user: User, apiOrigin: string): Mail {
    const token = randomBytes(24).toString('base64url');
    this.verifyTokens.set(digest(token), user.id);
    const link = `${apiOrigin}/app/api/auth/email/verify?email=${encodeURIComponent(user.email)}&token=${token}`;
    return this.send(user.email, 'verify-email', 'Verify your Quorble account', link);
  }

  verifyEmail(email: string, token: string): User | null {
    const key = digest(token);
    const user = this.users.get(this.verifyTokens.get(key) ?? -1);
    if (!user || user.email.toLowerCase() !== email.trim().toLowerCase()) return null;
    this.verifyTokens.delete(key);
    user.emailVerified = true;
    return user;
  }

  /** Seconds to wait before the next reset mail to this address, or 0 when one may go now. */
  resetWait(email: string): number {
    const last = this.lastResetMail.get(email.trim().toLowerCase());
    if (last === undefined) return 0;
    const remaining = last + this.options.resetThrottleSeconds * 1000 - this.now();
    return remaining > 0 ? Math.ceil(remaining / 1000) : 0;
  }

  sendPasswordReset(email: string, clientOrigin: string): Mail | null {
    this.lastResetMail.set(email.trim().toLowerCase(), this.now());
    const user = this.findByEmail(email);
    if (!user) return null;
    const token = randomBytes(24).toString('base64url');
    this.resetTokens.set(digest(token), { userId: user.id, expiresAt: this.now() + RESET_LINK_LIFETIME_MS });
    const link = `${clientOrigin}/reset-password?token=${token}&email=${encodeURIComponent(user.email)}`;
    return this.send(user.email, 'reset-password', 'Reset your Quorble password', link);
  }

  /** Uses up a reset token; null when it is unknown, expired or was issued for another address. */
  takeResetToken(email: string, token: string): User | null {
    const key = digest(token);
    const entry = this.resetTokens.get(key);
    const user = entry && this.users.get(entry.userId);
    if (!entry || !user || user.email.toLowerCase() !== email.trim().toLowerCase()) return null;
    this.resetTokens.delete(key);
    return entry.expiresAt > this.now() ? user : null;
  }

  // --- Google -------------------------------------------------------------------------------

  issueGoogleCode(email: string, redirectUri: string): string {
    const code = randomToken('gc');
    this.googleCodes.set(code, { email, redirectUri, expiresAt: this.now() + GOOGLE_CODE_LIFETIME_MS });
    return code;
  }

  /** A code works once, and only with the redirect address it was issued for. */
  takeGoogleCode(code: string, redirectUri: string): string | null {
    const entry = this.googleCodes.get(code);
    if (!entry) return null;
    this.googleCodes.delete(code);
    if (entry.redirectUri !== redirectUri || entry.expiresAt <= this.now()) return null;
    return entry.email;
  }
}
