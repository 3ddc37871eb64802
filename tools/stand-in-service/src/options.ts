/**
 * Settings of the stand-in, from the command line and the environment. Everything that a test may
 * want to change (token lifetimes, where mail links and the desktop Google return point) is here,
 * so that no value hides in the route code.
 */
import { resolve } from 'node:path';
import { parseArgs } from 'node:util';

export interface Options {
  /** 0 picks a free port; the real one is printed on the "listening on" line. */
  port: number;
  /** Directory of a built web client to serve for every address outside the API. */
  clientDir: string | undefined;
  accessTokenTtlSeconds: number;
  refreshTokenTtlSeconds: number;
  /** Where links in mails point and where e-mail verification lands; defaults to the stand-in's own origin. */
  clientOrigin: string | undefined;
  /** The client page that the desktop Google sign-in returns to, with the tokens in its query. */
  nativeReturnUrl: string;
  googleClientId: string;
  /** Password of the seeded accounts. */
  demoPassword: string;
  /** Base32 secret behind the one-time codes of the seeded two-factor account. */
  demoTotpSecret: string;
  /** Minimum seconds between two password-reset mails to one address. */
  resetThrottleSeconds: number;
  nicknameCooldownDays: number;
  /** Origins allowed to call the API from a page, besides quorble://app and loopback http. */
  extraOrigins: string[];
  logRequests: boolean;
}

export const DEFAULT_PORT = 8787;
export const DEMO_PASSWORD = 'quorble-demo';
export const DEMO_TOTP_SECRET = '573AMOKBFXJSCOVZU2KQ26Q5Q75MYHBW';
// Same shape as the ids that Google issues; the web client's development builds use the same one.
export const DEMO_GOOGLE_CLIENT_ID = '123456789012-q0r8b1e2s3t4a5n6d7i8n9c0l1i2e3n4.apps.googleusercontent.com';

function numberSetting(name: string, raw: string | undefined, fallback: number, min = 0): number {
  if (raw === undefined || raw === '') return fallback;
  const value = Number(raw);
  if (!Number.isFinite(value) || value < min) throw new Error(`${name} must be a number ≥ ${min}, got "${raw}"`);
  return value;
}

// "npm --prefix tools/stand-in-service start -- --client spa/dist" runs in the package directory;
// a relative directory means the one the command was typed in (npm passes it as INIT_CWD).
function clientDirOf(dir: string | undefined, env: NodeJS.ProcessEnv): string | undefined {
  return dir === undefined ? undefined : resolve(env.INIT_CWD ?? process.cwd(), dir);
}

export function readOptions(argv: string[], env: NodeJS.ProcessEnv): Options {
  const { values } = parseArgs({
    args: argv,
    options: {
      port: { type: 'string' },
      client: { type: 'string' },
    },
    allowPositionals: false,
  });
  return {
    port: numberSetting('port', values.port ?? env.QUORBLE_STANDIN_PORT, DEFAULT_PORT),
    clientDir: clientDirOf(values.client ?? (env.QUORBLE_STANDIN_CLIENT || undefined), env),
    accessTokenTtlSeconds: numberSetting('QUORBLE_STANDIN_ACCESS_TTL', env.QUORBLE_STANDIN_ACCESS_TTL, 300, 1),
    refreshTokenTtlSeconds: numberSetting('QUORBLE_STANDIN_REFRESH_TTL', env.QUORBLE_STANDIN_REFRESH_TTL, 30 * 86400, 1),
    clientOrigin: env.QUORBLE_STANDIN_CLIENT_ORIGIN || undefined,
    nativeReturnUrl: env.QUORBLE_STANDIN_NATIVE_RETURN || 'quorble://app/',
    googleClientId: env.QUORBLE_STANDIN_GOOGLE_CLIENT_ID || DEMO_GOOGLE_CLIENT_ID,
    demoPassword: env.QUORBLE_STANDIN_DEMO_PASSWORD || DEMO_PASSWORD,
    demoTotpSecret: env.QUORBLE_STANDIN_TFA_SECRET || DEMO_TOTP_SECRET,
    resetThrottleSeconds: numberSetting('QUORBLE_STANDIN_RESET_THROTTLE', env.QUORBLE_STANDIN_RESET_THROTTLE, 60),
    nicknameCooldownDays: numberSetting('QUORBLE_STANDIN_NICKNAME_COOLDOWN_DAYS', env.QUORBLE_STANDIN_NICKNAME_COOLDOWN_DAYS, 30),
    extraOrigins: (env.QUORBLE_STANDIN_ORIGINS ?? '').split(',').map((o) => o.trim()).filter(Boolean),
    logRequests: env.QUORBLE_STANDIN_LOG === '1',
  };
}
