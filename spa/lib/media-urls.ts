import { apiBase, serviceOrigin } from './config';

/** A profile photo path from the service as an address the page can load, or null for none. */
export function resolveProfilePhotoUrl(path: string | null | undefined): string | null {
  const trimmed = (path ?? '').trim();
  if (trimmed === '') return null;
  if (/^https?:\/\//i.test(trimmed) || trimmed.startsWith('data:image/')) return trimmed;
  return `${apiBase}${trimmed.startsWith('/') ? '' : '/'}${trimmed}`;
}

export function userFileDownloadUrl(fileId: string): string {
  return `${apiBase.replace(/\/+$/, '')}/api/v1/user/file/${encodeURIComponent(fileId)}/download`;
}

function pageOrigin(): string | null {
  try {
    const origin = globalThis.location?.origin;
    // Opaque origins ("null") cannot be linked to.
    return origin && origin !== 'null' ? origin : null;
  } catch {
    return null;
  }
}

/** A link to a file of the user's library, as pasted into messages. */
export function buildFileLink(fileId: string): string {
  return `${pageOrigin() ?? serviceOrigin}/file/${fileId}`;
}

export interface FileLinkMatch {
  /** The text as it stands in the input, origin included when there was one. */
  match: string;
  fileUuid: string;
  index: number;
}

// The id ends where the hex-and-hyphen run ends; "/file/abcdef12xyz" is no file link.
const FILE_LINK = /(?:https?:\/\/[^\s/]+)?\/file\/([0-9a-f-]{8,})(?![\w-])/gi;

export function parseFileLinks(text: string): FileLinkMatch[] {
  return [...text.matchAll(FILE_LINK)].map((m) => ({ match: m[0], fileUuid: m[1]!, index: m.index }));
}

/**
 * An assistant's picture address. Relative paths hang below the API base; a path that already
 * carries the "/app/" prefix of a base ending in "/app" does not get it twice, and a base that
 * names an API version is not kept in front of an "/app/" path.
 */
export function resolveAssistantProfileImageUrl(path: string | null | undefined, base: string = apiBase): string | null {
  const trimmed = (path ?? '').trim();
  if (trimmed === '') return null;
  if (/^https?:\/\//i.test(trimmed) || trimmed.startsWith('data:image/')) return trimmed;
  let root = base.replace(/\/+$/, '');
  let rel = trimmed.startsWith('/') ? trimmed : `/${trimmed}`;
  if (root.endsWith('/app') && rel.startsWith('/app/')) rel = rel.slice('/app'.length);
  if (rel.startsWith('/app/')) root = root.replace(/\/api(?:\/v\d+)?$/, '');
  return root + rel;
}
