/**
 * Contact lists per scope (the empty text for all contacts, or a chat id), each with the time it
 * was loaded. A list is fresh for 30 s; "contact_changed" empties the cache and tells every
 * subscriber, so open screens load again.
 */
import type { Contact } from '@/api/contacts';
import { onUserDataCleared } from '@/lib/user-data';

export const CONTACTS_TTL_MS = 30_000;

interface Entry {
  contacts: Contact[];
  loadedAt: number;
}

export function createContactsCache(now: () => number = Date.now) {
  const entries = new Map<string, Entry>();
  const subscribers = new Set<() => void>();
  return {
    getCachedContacts(scope = ''): Contact[] | null {
      return entries.get(scope)?.contacts ?? null;
    },
    setCachedContacts(scope: string, contacts: Contact[]): void {
      entries.set(scope, { contacts, loadedAt: now() });
    },
    /** Whether the scope holds a list younger than 30 s. */
    hasCachedContacts(scope = ''): boolean {
      const entry = entries.get(scope);
      return entry !== undefined && now() - entry.loadedAt < CONTACTS_TTL_MS;
    },
    subscribeContactsCache(listener: () => void): () => void {
      subscribers.add(listener);
      return () => subscribers.delete(listener);
    },
    invalidateContactsCache(): void {
      entries.clear();
      for (const listener of [...subscribers]) listener();
    },
  };
}

export type ContactsCache = ReturnType<typeof createContactsCache>;
export const contactsCache: ContactsCache = createContactsCache();
onUserDataCleared(() => contactsCache.invalidateContactsCache());
