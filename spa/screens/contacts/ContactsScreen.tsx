import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  acceptContactRequest,
  declineContactRequest,
  favoriteContact,
  inviteContactByEmail,
  searchContacts,
  type Contact,
} from '@/api/contacts';
import { toast } from '@/lib/toast';
import { contactsCache } from '@/model/contacts/contacts-cache';
import { PresenceModel, usePresence } from '@/model/contacts/presence';
import { Avatar, Button, EmptyState, ListRow, Spinner, TextField } from '@/ui';
import { PageHeader } from '@/screens/shell/PageHeader';
import { PresenceDot } from './PresenceDot';
import { useContacts } from './useContacts';
import './contacts.css';

export const SEARCH_DELAY_MS = 300;
const byName = (a: Contact, b: Contact) => a.name.localeCompare(b.name);
const looksLikeEmail = (text: string) => /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(text.trim());

function ContactRow({ contact, trailing }: { contact: Contact; trailing?: React.ReactNode }) {
  const { t } = useTranslation();
  // The live entry when the stream has reported one; the list's own fields until then.
  const live = usePresence((s) => s.people[String(contact.user_id)]);
  const status = live?.status ?? contact.status ?? 'offline';
  const emoji = live ? live.customEmoji : contact.custom_emoji;
  const text = live ? live.customText : contact.custom_text;
  const subtitle = emoji || text ? [emoji, text].filter(Boolean).join(' ') : contact.username ? `@${contact.username}` : undefined;
  return (
    <ListRow
      testId="contact-row"
      to={`/contact/${encodeURIComponent(contact.user_id)}`}
      leading={
        <span className="contact-avatar">
          <Avatar name={contact.name} size={36} />
          <PresenceDot status={status} />
        </span>
      }
      title={contact.name}
      subtitle={contact.request_outgoing ? t('contacts.request_outgoing') : subtitle}
      trailing={trailing}
    />
  );
}

/** The user's contacts: requests first, then favourites and the others by name; search adds people. */
export function ContactsScreen() {
  const { t } = useTranslation();
  const { contacts, reload } = useContacts('');
  const [query, setQuery] = useState('');
  const [found, setFound] = useState<Contact[] | null>(null);
  const [searchFailed, setSearchFailed] = useState(false);
  const handled = useRef(new Set<string>());
  const [, setHandledCount] = useState(0);

  useEffect(() => {
    if (query.trim() === '') {
      setFound(null);
      return;
    }
    const timer = setTimeout(() => {
      searchContacts(query)
        .then((list) => {
          PresenceModel.seed(list);
          setFound(list);
          setSearchFailed(false);
        })
        .catch(() => setSearchFailed(true));
    }, SEARCH_DELAY_MS);
    return () => clearTimeout(timer);
  }, [query]);

  const sections = useMemo(() => {
    const list = contacts ?? [];
    return {
      requests: list.filter((c) => c.request_incoming).sort(byName),
      favourites: list.filter((c) => !c.request_incoming && c.is_favorite).sort(byName),
      others: list.filter((c) => !c.request_incoming && !c.is_favorite).sort(byName),
    };
  }, [contacts]);

  const once = async (key: string, run: () => Promise<string>) => {
    if (handled.current.has(key)) return;
    handled.current.add(key);
    setHandledCount(handled.current.size);
    try {
      toast.success(await run());
      contactsCache.invalidateContactsCache();
    } catch {
      handled.current.delete(key);
      setHandledCount(handled.current.size);
      toast.error(key.startsWith('mail:') ? t('contacts.invite_failed') : t('contacts.failed'));
    }
  };

  const answer = async (contact: Contact, accept: boolean) => {
    try {
      await (accept ? acceptContactRequest(contact.user_id) : declineContactRequest(contact.user_id));
      toast.success(t(accept ? 'contacts.request_accepted' : 'contacts.request_declined'));
    } catch {
      // The service's notice explains.
    }
    void reload();
  };

  const email = query.trim();
  return (
    <section className="contacts" data-testid="contacts-screen">
      <PageHeader title={t('screens.contacts')} />
      <div className="contacts__search">
        <TextField label={t('contacts.add')} placeholder={t('contacts.search_placeholder')} value={query} onChange={setQuery} type="search" />
        {searchFailed && <p className="contacts__error" role="alert">{t('contacts.search_failed')}</p>}
        {found !== null && (
          <ul className="contacts__list" data-testid="contact-search-results">
            {found.map((c) => (
              <li key={c.user_id}>
                <ContactRow
                  contact={c}
                  trailing={
                    !c.is_favorite && (
                      <Button size="sm" variant="secondary" disabled={handled.current.has(`user:${c.user_id}`)} onClick={() => void once(`user:${c.user_id}`, async () => (await favoriteContact(c.user_id), t('contacts.added')))}>
                        {t('contacts.add_favourite')}
                      </Button>
                    )
                  }
                />
              </li>
            ))}
            {found.length === 0 && !looksLikeEmail(email) && <li className="contacts__none">{t('contacts.no_results')}</li>}
            {found.length === 0 && looksLikeEmail(email) && (
              <li className="contacts__invite">
                <Button size="sm" disabled={handled.current.has(`mail:${email.toLowerCase()}`)} onClick={() => void once(`mail:${email.toLowerCase()}`, async () => ((await inviteContactByEmail(email)).userExists ? t('contacts.added') : t('contacts.invite_sent')))}>
                  {t('contacts.invite_email', { email })}
                </Button>
              </li>
            )}
          </ul>
        )}
      </div>

      {contacts === null ? (
        <Spinner />
      ) : contacts.length === 0 ? (
        <EmptyState title={t('contacts.empty_title')} text={t('contacts.empty_text')} />
      ) : (
        <>
          {sections.requests.length > 0 && (
            <>
              <h2 className="contacts__section">{t('contacts.requests')}</h2>
              <ul className="contacts__list">
                {sections.requests.map((c) => (
                  <li key={c.user_id}>
                    <ContactRow
                      contact={c}
                      trailing={
                        <span className="contacts__actions">
                          <Button size="sm" onClick={() => void answer(c, true)}>{t('contacts.accept')}</Button>
                          <Button size="sm" variant="secondary" onClick={() => void answer(c, false)}>{t('contacts.decline')}</Button>
                        </span>
                      }
                    />
                  </li>
                ))}
              </ul>
            </>
          )}
          {sections.favourites.length > 0 && (
            <>
              <h2 className="contacts__section">{t('contacts.favourites')}</h2>
              <ul className="contacts__list">{sections.favourites.map((c) => <li key={c.user_id}><ContactRow contact={c} /></li>)}</ul>
            </>
          )}
          {sections.others.length > 0 && (
            <>
              <h2 className="contacts__section">{t('contacts.others')}</h2>
              <ul className="contacts__list">{sections.others.map((c) => <li key={c.user_id}><ContactRow contact={c} /></li>)}</ul>
            </>
          )}
        </>
      )}
    </section>
  );
}
