/**
 * What went wrong, read from a failure text that the host passed on from its HTTP client or the
 * file system ("request failed: Could not resolve host: …", "write error: No space left on device",
 * "server returned HTTP 404"). The host has no error codes, so the texts of both its HTTP clients
 * (libcurl on Linux, WinHTTP on Windows) and of both systems' file errors are recognised here.
 */
import { t } from '@/lib/i18n';

export type HostFailureKind =
  | 'resolve'
  | 'connect'
  | 'timeout'
  | 'tls'
  | 'interrupted'
  | 'disk_full'
  | 'integrity'
  | 'http';

export interface HostFailure {
  kind: HostFailureKind;
  /** The HTTP status, for `http`. */
  status?: number;
}

// First match wins: a connection that timed out is a time-out, not a refused connection.
const PATTERNS: ReadonlyArray<readonly [HostFailureKind, RegExp]> = [
  ['integrity', /integrity check failed/i],
  ['disk_full', /no space left on device|not enough space on the disk|disk (?:is )?full/i],
  ['resolve', /(?:could not|couldn't) resolve (?:host|proxy)|name or address could not be resolved|name or service not known|temporary failure in name resolution/i],
  ['timeout', /timed out|timeout was reached|no answer from the server within|no data from the server for|operation timeout/i],
  ['tls', /\bssl\b|\btls\b|certificate/i],
  ['connect', /(?:couldn't|could not|failed to) connect|connection refused|network is unreachable|no route to host|connection with the server could not be established/i],
  ['interrupted', /connection (?:was )?reset|connection with the server was (?:terminated|reset)|transfer closed with|recv failure|send failure|not closed cleanly/i],
];

const HTTP_STATUS = /server returned HTTP (\d{3})\b/i;

/** The kind of a host failure text; null when it is none of the known cases. */
export function classifyHostFailure(text: string): HostFailure | null {
  const http = HTTP_STATUS.exec(text);
  if (http) return { kind: 'http', status: Number(http[1]) };
  for (const [kind, pattern] of PATTERNS) if (pattern.test(text)) return { kind };
  return null;
}

/** Kinds that mean the server was never reached, or was lost before it answered. */
export function isUnreachable(failure: HostFailure | null): boolean {
  return failure !== null && ['resolve', 'connect', 'timeout', 'tls', 'interrupted'].includes(failure.kind);
}

function httpReason(status: number): string {
  if (status === 404 || status === 410) return t('local_models.reason_http_not_found', { status });
  if (status === 401 || status === 403) return t('local_models.reason_http_denied', { status });
  if (status >= 500) return t('local_models.reason_http_server', { status });
  return t('local_models.reason_http_status', { status });
}

/**
 * Why a model download failed, in the interface language for the known cases; any other text
 * is shown as the host gave it (rendered as text, never as markup).
 */
export function downloadFailureReason(text: string): string {
  const failure = classifyHostFailure(text);
  if (!failure) return text.trim();
  if (failure.kind === 'http') return httpReason(failure.status ?? 0);
  return t(`local_models.reason_${failure.kind}`);
}
