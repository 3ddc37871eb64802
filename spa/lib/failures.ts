/**
 * What a failure means and says, for every layer: one test for "the request was called off" and
 * one rule for the text a failure shows. (A failed service request's own message is read by
 * `failureText` in api/auth-errors, which falls back on these.)
 */

/**
 * True when a request or stream ended because it was called off (an abort signal, the HTTP
 * library's cancel), not because it failed: such an ending shows no error.
 */
export function isRequestCancelled(error: unknown): boolean {
  const e = error as { name?: unknown; code?: unknown } | null;
  return e?.name === 'CanceledError' || e?.name === 'AbortError' || e?.code === 'ERR_CANCELED';
}

/** An error's own message when it has one, else `fallback`. */
export function errorText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message !== '' ? error.message : fallback;
}
