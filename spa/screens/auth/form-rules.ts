/** Rules of the signing-in forms, kept apart from the screens so they can be checked on their own. */

export const DEFAULT_SIGNED_IN_TARGET = '/';
export const TOTP_LENGTH = 6;
export const MIN_PASSWORD_LENGTH = 8;

/**
 * Where to go after signing in: the `redirect` query parameter when it is a path of this client,
 * else the home tabs. "//host" and "/\\host" also start with "/", but a browser reads them as
 * another site's address, so they are refused.
 */
export function signedInTarget(redirect: string | null): string {
  if (redirect === null || !redirect.startsWith('/')) return DEFAULT_SIGNED_IN_TARGET;
  if (redirect.startsWith('//') || redirect.startsWith('/\\')) return DEFAULT_SIGNED_IN_TARGET;
  return redirect;
}

/** Digits only, at most six. */
export function cleanTotpCode(input: string): string {
  return input.replace(/\D/g, '').slice(0, TOTP_LENGTH);
}

export function canSubmitLogin(form: { busy: boolean; email: string; password: string; codeMode: boolean; code: string }): boolean {
  return !form.busy && form.email.trim() !== '' && form.password !== '' && (!form.codeMode || form.code.length === TOTP_LENGTH);
}

/** Whether a sign-in failure means that the address still waits for verification. */
export function isUnverifiedEmailError(error: string): boolean {
  const text = error.toLowerCase();
  return text.includes('not fully set up') || (text.includes('email') && text.includes('verif'));
}

export function canSubmitRegistration(form: { email: string; password: string; confirmation: string }): boolean {
  return form.email.trim() !== '' && form.password !== '' && form.password === form.confirmation;
}

export function verifyEmailPath(email: string): string {
  return `/verify-email?email=${encodeURIComponent(email.trim())}`;
}

export type ChangePasswordProblem = 'fill_all' | 'too_short' | 'mismatch' | null;

export function changePasswordProblem(current: string, next: string, confirmation: string): ChangePasswordProblem {
  if (!current || !next || !confirmation) return 'fill_all';
  if (next.length < MIN_PASSWORD_LENGTH) return 'too_short';
  if (next !== confirmation) return 'mismatch';
  return null;
}
