/**
 * Addresses in messages come from other people and from assistants. A link or image may only point
 * at an absolute http, https or mailto address: anything relative would resolve against the
 * client's own origin (inside the desktop program, the program's pages), and every other scheme
 * (javascript:, data:, file:, vbscript:, blob: …) can run code or read local data.
 */
const ALLOWED_PROTOCOLS = new Set(['http:', 'https:', 'mailto:']);

/**
 * The address to put into the page, or null when it may not be followed. The address is parsed the
 * way the browser will parse it (tabs and line breaks inside the scheme are dropped, letter case is
 * ignored), and the parsed form is returned, so what is checked is exactly what is followed.
 */
export function safeUrl(address: unknown): string | null {
  if (typeof address !== 'string') return null;
  let url: URL;
  try {
    url = new URL(address.trim());
  } catch {
    return null;
  }
  return ALLOWED_PROTOCOLS.has(url.protocol) ? url.href : null;
}
