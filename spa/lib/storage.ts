/**
 * The page's persistent Web Storage, reached defensively: storage may be missing (some embedded
 * views), disabled by policy (access throws) or full (writes throw). Reads then yield null and
 * writes do nothing, so no caller has to guard against storage failures itself.
 */

function pageStorage(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

export function readItem(key: string): string | null {
  try {
    return pageStorage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** Keys of cached data: anything under it may be dropped to make room. */
export const EVICTABLE_PREFIX = '@quorble/cache/';

function isQuotaError(error: unknown): boolean {
  const name = (error as { name?: unknown } | null)?.name;
  return name === 'QuotaExceededError' || name === 'NS_ERROR_DOM_QUOTA_REACHED';
}

/** Removes every cached record except `keep`; yields whether anything was removed. */
function evictCachedData(storage: Storage, keep: string): boolean {
  const keys: string[] = [];
  for (let i = 0; i < storage.length; i += 1) {
    const key = storage.key(i);
    if (key !== null && key !== keep && key.startsWith(EVICTABLE_PREFIX)) keys.push(key);
  }
  for (const key of keys) storage.removeItem(key);
  return keys.length > 0;
}

/**
 * Writes a value. A full storage first gives up its cached records and the write is tried once
 * more, so that cached data can never keep the tokens or the send queue from being written.
 */
export function writeItem(key: string, value: string): void {
  const storage = pageStorage();
  if (!storage) return;
  try {
    storage.setItem(key, value);
  } catch (error) {
    try {
      if (isQuotaError(error) && evictCachedData(storage, key)) storage.setItem(key, value);
    } catch {
      // Still full or refused: the value simply is not kept.
    }
  }
}

export function removeItem(key: string): void {
  try {
    pageStorage()?.removeItem(key);
  } catch {
    // Nothing to undo.
  }
}
