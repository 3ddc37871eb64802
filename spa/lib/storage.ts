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

export function writeItem(key: string, value: string): void {
  try {
    pageStorage()?.setItem(key, value);
  } catch {
    // Full or refused storage: the value simply is not kept.
  }
}

export function removeItem(key: string): void {
  try {
    pageStorage()?.removeItem(key);
  } catch {
    // Nothing to undo.
  }
}
