import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';
import * as api from '@/api/contacts';
import type { Contact } from '@/api/contacts';
import { toast } from '@/lib/toast';
import { contactsCache } from '@/model/contacts/contacts-cache';
import { PresenceModel, usePresence } from '@/model/contacts/presence';
import { Avatar, Button, EmptyState, Spinner } from '@/ui';
import { PageHeader } from '@/screens/shell/PageHeader';
import { PresenceDot } from './PresenceDot';
import './contacts.css';

/** One contact: presence, a direct chat, favourite, remove or restore, and a pending request. */
export function ContactScreen({ userId }: { userId: string }) {
  const { t, i18n } = useTranslation();
  const navigate = useNavigate();
  const [contact, setContact] = useState<Contact | null | undefined>(undefined);
  const [removed, setRemoved] = useState(false);
  const [busy, setBusy] = useState(false);
  const live = usePresence((s) => s.people[userId]);

  useEffect(() => {
    let current = true;
    api
      .getContact(userId)
      .then((found) => {
        if (!current) return;
        if (found) PresenceModel.seed([found]);
        setContact(found);
      })
      .catch(() => current && setContact(null));
    return () => {
      current = false;
    };
  }, [userId]);

  if (contact === undefined || contact === null) {
    return (
      <section className="contact-page" data-testid="contact-screen">
        <PageHeader title={t('screens.contact')} />
        {contact === undefined ? <Spinner /> : <EmptyState title={t('contacts.not_found')} />}
      </section>
    );
  }

  const run = async (action: () => Promise<void>, after: () => void, done?: string) => {
    setBusy(true);
    try {
      await action();
      after();
      contactsCache.invalidateContactsCache();
      if (done) toast.success(done);
    } catch {
      // The service's notice explains.
    } finally {
      setBusy(false);
    }
  };

  const status = live?.status ?? contact.status ?? 'offline';
  const lastSeen = live?.lastSeenAt ?? contact.last_seen_at;
  const inCall = live?.inCall ?? contact.in_call;
  const openDm = async () => {
    setBusy(true);
    try {
      const chat = await api.openDmWithContact(contact.user_id);
      navigate(`/chat?id=${encodeURIComponent(String(chat.id))}`);
    } catch {
      setBusy(false);
    }
  };

  return (
    <section className="contact-page" data-testid="contact-screen">
      <PageHeader
        className="contact-page__head"
        leading={
          <span className="contact-avatar">
            <Avatar name={contact.name} size={56} />
            <PresenceDot status={status} />
          </span>
        }
        title={contact.name}
        subtitle={
          <span className="contact-page__meta">
            {contact.username && <span>@{contact.username}</span>}
            <span>{t(`contacts.presence.${(['online', 'away', 'dnd', 'invisible'] as const).find((s) => s === status) ?? 'offline'}`)}</span>
            {inCall && <span>{t('contacts.in_call')}</span>}
            {status === 'offline' && lastSeen && (
              <span>{t('contacts.last_seen', { time: new Date(lastSeen).toLocaleString(i18n.language, { dateStyle: 'medium', timeStyle: 'short' }) })}</span>
            )}
          </span>
        }
      />
      <div className="contact-page__actions">
        {contact.request_incoming ? (
          <>
            <Button disabled={busy} onClick={() => void run(() => api.acceptContactRequest(contact.user_id), () => setContact({ ...contact, request_incoming: false }), t('contacts.request_accepted'))}>
              {t('contacts.accept')}
            </Button>
            <Button variant="secondary" disabled={busy} onClick={() => void run(() => api.declineContactRequest(contact.user_id), () => navigate('/contacts'), t('contacts.request_declined'))}>
              {t('contacts.decline')}
            </Button>
          </>
        ) : removed ? (
          <Button disabled={busy} onClick={() => void run(() => api.restoreContact(contact.user_id), () => setRemoved(false))}>
            {t('contacts.restore')}
          </Button>
        ) : (
          <>
            <Button disabled={busy} onClick={() => void openDm()}>{t('contacts.message')}</Button>
            <Button variant="secondary" disabled={busy} onClick={() => void run(
              () => (contact.is_favorite ? api.unfavoriteContact(contact.user_id) : api.favoriteContact(contact.user_id)),
              () => setContact({ ...contact, is_favorite: !contact.is_favorite }),
            )}>
              {t(contact.is_favorite ? 'contacts.unfavourite' : 'contacts.favourite')}
            </Button>
            <Button variant="danger" disabled={busy} onClick={() => void run(() => api.removeContact(contact.user_id), () => setRemoved(true), t('contacts.removed'))}>
              {t('contacts.remove')}
            </Button>
          </>
        )}
      </div>
    </section>
  );
}
