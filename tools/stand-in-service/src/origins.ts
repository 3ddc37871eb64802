/** Which pages may call the API: the desktop host's page and loopback http pages (dev server, tests). */
export const DESKTOP_ORIGIN = 'quorble://app';
const LOOPBACK_HTTP = /^http:\/\/(127\.0\.0\.1|localhost)(:\d{1,5})?$/;

export function isAllowedOrigin(origin: string, extra: readonly string[] = []): boolean {
  return origin === DESKTOP_ORIGIN || LOOPBACK_HTTP.test(origin) || extra.includes(origin);
}
