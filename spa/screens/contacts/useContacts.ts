import { useCallback, useEffect, useState } from 'react';
import { listContacts, type Contact } from '@/api/contacts';
import { contactsCache } from '@/model/contacts/contacts-cache';
import { PresenceModel } from '@/model/contacts/presence';

/**
 * The contacts of a scope: the cached list at once, loaded again when it is older than 30 s, when
 * the cache is emptied ("contact_changed") and on `reload`.
 */
export function useContacts(scope = '') {
  const [contacts, setContacts] = useState<Contact[] | null>(() => contactsCache.getCachedContacts(scope));
  const [failed, setFailed] = useState(false);

  const load = useCallback(async () => {
    try {
      const list = await listContacts(scope === '' ? null : scope);
      contactsCache.setCachedContacts(scope, list);
      PresenceModel.seed(list);
      setContacts(list);
      setFailed(false);
    } catch {
      setFailed(true);
    }
  }, [scope]);

  useEffect(() => {
    if (!contactsCache.hasCachedContacts(scope)) void load();
    return contactsCache.subscribeContactsCache(() => void load());
  }, [scope, load]);

  return { contacts, failed, reload: load };
}
