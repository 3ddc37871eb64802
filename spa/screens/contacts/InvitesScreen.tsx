import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { acceptChatInvite, declineChatInvite, getChatInvites, type ChatInvite } from '@/api/invites';
import { sameId } from '@/api/chat-records';
import { toast } from '@/lib/toast';
import { ChatGroupsModel } from '@/model/chat-list/groups';
import { Button, EmptyState, ListRow, Spinner } from '@/ui';
import { PageHeader } from '@/screens/shell/PageHeader';
import './contacts.css';

/** Chat invitations waiting for an answer; an answered one leaves the list. */
export function InvitesScreen() {
  const { t } = useTranslation();
  const [invites, setInvites] = useState<ChatInvite[] | null>(null);
  const [busy, setBusy] = useState<string | null>(null);

  useEffect(() => {
    getChatInvites().then(setInvites, () => setInvites([]));
  }, []);

  const answer = async (invite: ChatInvite, accept: boolean) => {
    setBusy(String(invite.chat_id));
    try {
      await (accept ? acceptChatInvite(invite.chat_id) : declineChatInvite(invite.chat_id));
      setInvites((list) => (list ?? []).filter((i) => !sameId(i.chat_id, invite.chat_id)));
      if (accept) {
        toast.success(t('notifications.invite_accepted'));
        void ChatGroupsModel.refreshChatGroupsFromServer();
      }
    } catch {
      // The service's notice explains.
    } finally {
      setBusy(null);
    }
  };

  return (
    <section className="invites" data-testid="invites-screen">
      <PageHeader title={t('screens.invites')} />
      {invites === null ? (
        <Spinner />
      ) : invites.length === 0 ? (
        <EmptyState title={t('notifications.invites_empty')} />
      ) : (
        <ul className="contacts__list">
          {invites.map((invite) => (
            <li key={invite.chat_id}>
              <ListRow
                testId="invite-row"
                title={invite.chat_name}
                subtitle={invite.invited_by ? t('notifications.invited_by', { name: invite.invited_by }) : undefined}
                trailing={
                  <span className="contacts__actions">
                    <Button size="sm" disabled={busy === String(invite.chat_id)} onClick={() => void answer(invite, true)}>{t('notifications.accept')}</Button>
                    <Button size="sm" variant="secondary" disabled={busy === String(invite.chat_id)} onClick={() => void answer(invite, false)}>{t('notifications.decline')}</Button>
                  </span>
                }
              />
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
