import { t } from '@/lib/i18n';
import { errorText } from '@/lib/failures';

/**
 * A failed sign-in, registration or recovery request. `message` is already the text to show;
 * `status` is null when no answer came (network failure, time-out).
 */
export class AuthRequestError extends Error {
  override readonly name = 'AuthRequestError';
  constructor(
    message: string,
    readonly status: number | null,
    readonly body: Record<string, unknown> = {},
    /** Seconds to wait before asking again, from a 429 answer; null when none was given. */
    readonly retryAfter: number | null = null,
  ) {
    super(message);
  }
}

/** No answer came at all: the service could not be reached. */
export class AuthUnreachableError extends AuthRequestError {
  constructor(message: string) {
    super(message, null);
  }
}

export function bodyOf(raw: unknown): Record<string, unknown> {
  if (typeof raw === 'object' && raw !== null && !Array.isArray(raw)) return raw as Record<string, unknown>;
  if (typeof raw === 'string') {
    try {
      return bodyOf(JSON.parse(raw));
    } catch {
      return {};
    }
  }
  return {};
}

export function nonEmptyText(value: unknown): string | undefined {
  return typeof value === 'string' && value.trim() !== '' ? value : undefined;
}

/** Validation texts, whether the service sends them as a list or per field. */
export function joinedErrors(errors: unknown): string | undefined {
  const list = Array.isArray(errors)
    ? errors
    : typeof errors === 'object' && errors !== null
      ? Object.values(errors).flat()
      : [];
  const texts = list.filter((e): e is string => typeof e === 'string' && e.trim() !== '');
  return texts.length ? texts.join(' ') : undefined;
}

/** A positive number of seconds, from a number or a numeric header text. */
export function positiveSeconds(value: unknown): number | null {
  const n = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  return typeof n === 'number' && Number.isFinite(n) && n > 0 ? Math.ceil(n) : null;
}

interface FailedRequest {
  isAxiosError: true;
  response?: { status: number; data: unknown; headers?: unknown };
}

// The HTTP library's own test, without loading the library for it: the sign-in form uses these texts.
function isFailedRequest(error: unknown): error is FailedRequest {
  return typeof error === 'object' && error !== null && (error as { isAxiosError?: unknown }).isAxiosError === true;
}

/** Status, body and headers of a failed axios request, or of anything else that was thrown. */
export function failureOf(error: unknown): { status: number | null; body: Record<string, unknown>; headers: Record<string, unknown> } {
  if (isFailedRequest(error) && error.response) {
    return {
      status: error.response.status,
      body: bodyOf(error.response.data),
      headers: (error.response.headers ?? {}) as Record<string, unknown>,
    };
  }
  return { status: null, body: {}, headers: {} };
}

/**
 * The text a failed request shows: the service's own message in the answer's body, else the
 * error's message, else `fallback`.
 */
export function failureText(error: unknown, fallback: string): string {
  const own = failureOf(error).body.message;
  return typeof own === 'string' && own.trim() !== '' ? own : errorText(error, fallback);
}

/** The readable text of whatever was thrown, or `fallback`. */
export function messageOf(error: unknown, fallback: string): string {
  if (error instanceof Error && nonEmptyText(error.message)) return error.message;
  return fallback;
}

/**
 * What a failed sign-in or registration tells the user, in their language where the case is known:
 * no answer, or credentials the identity server refused. Other refusals keep the service's own text.
 */
export function authFailureText(error: unknown, fallback: string): string {
  if (error instanceof AuthUnreachableError) return t('auth.login.unreachable');
  if (error instanceof AuthRequestError && error.status === 401 && error.body.error === 'invalid_grant') {
    return t('auth.login.invalid_credentials');
  }
  return messageOf(error, fallback);
}
