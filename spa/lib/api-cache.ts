import { readItem, removeItem, writeItem } from './storage';

/**
 * Small persisted JSON records, replaced whole ("profile", "chat-groups"). Nothing here throws: a
 * cache that cannot be read is a cache miss, one that cannot be written is skipped.
 */

export type CachedRecordName = 'profile' | 'chat-groups' | (string & {});

const PREFIX = '@quorble/cache/';

export function getCached<T = unknown>(name: CachedRecordName): T | null {
  const raw = readItem(PREFIX + name);
  if (raw === null) return null;
  try {
    return JSON.parse(raw) as T;
  } catch {
    return null;
  }
}

export function setCached(name: CachedRecordName, value: unknown): void {
  try {
    writeItem(PREFIX + name, JSON.stringify(value));
  } catch {
    // Unserialisable values (cycles, BigInt) are not cached.
  }
}

export function clearCached(name: CachedRecordName): void {
  removeItem(PREFIX + name);
}
