import { serviceOrigin } from '@/lib/config';
import { safeUrl } from './safe-url';

/**
 * Images in messages. Any picture an outside server sends tells that server who read the message
 * and when (a tracking pixel), so only pictures the service itself holds, and those carried in the
 * message (data:) or made by the page (blob:), load by themselves. Others wait for the reader.
 */

// Raster and vector pictures only: a data: address of another type draws nothing anyway.
const DATA_IMAGE = /^data:image\/[a-z0-9.+-]+[;,]/i;

/** The address an image may have in the page (http, https, a data: picture or blob:), else null. */
export function safeImageUrl(address: unknown): string | null {
  if (typeof address !== 'string') return null;
  const trimmed = address.trim();
  if (DATA_IMAGE.test(trimmed)) return trimmed;
  if (/^blob:/i.test(trimmed)) {
    try {
      return new URL(trimmed).href;
    } catch {
      return null;
    }
  }
  const url = safeUrl(trimmed);
  return url !== null && /^https?:/i.test(url) ? url : null;
}

const SERVICE_ORIGINS = new Set([new URL(serviceOrigin).origin]);

/** Whether the image loads without asking: it comes from the service, the message or the page. */
export function loadsByItself(address: string, serviceOrigins: ReadonlySet<string> = SERVICE_ORIGINS): boolean {
  if (DATA_IMAGE.test(address) || /^blob:/i.test(address)) return true;
  try {
    return serviceOrigins.has(new URL(address).origin);
  } catch {
    return false;
  }
}

/** The host an outside image would be fetched from, as the reader is shown it. */
export function imageHost(address: string): string {
  try {
    return new URL(address).host;
  } catch {
    return address;
  }
}
