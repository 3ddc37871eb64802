import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';
import { idText, type AssistantRecord } from '../../api/chat-records';
import type { Contact } from '../../api/contacts';
import { resolveAssistantProfileImageUrl } from '../../lib/media-urls';
import { UserAssistantsModel, useUserAssistants } from '@/model/assistants/assistants';
import { StartChat } from '../../model/chat-list/start-chat';
import { chatPath } from '../../router/route-files';
import { Avatar, Button, ListRow, Spinner } from '../../ui';
import { OverlayPage } from '../assistants/OverlayPage';
import { useGoBack } from '../assistants/navigation';
import { useContacts } from '../contacts/useContacts';
import '../assistants/assistants.css';
import './new-chat.css';

function isUsable(assistant: AssistantRecord): boolean {
  return !assistant.deleted_at && assistant.status?.sys_name !== 'deleted';
}

/**
 * "New chat": tick assistants and start, or press a person to open the chat with them. The chat
 * opens at once; it is named after its assistants.
 */
export function NewChatScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const close = useGoBack('/');
  const assistants = useUserAssistants((s) => s.assistants);
  const { contacts } = useContacts();
  const [chosen, setChosen] = useState<string[]>([]);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    void UserAssistantsModel.ensureUserAssistants().catch(() => undefined);
  }, []);

  const usable = (assistants ?? []).filter(isUsable);
  const toggle = (id: string) => setChosen((held) => (held.includes(id) ? held.filter((x) => x !== id) : [...held, id]));

  const open = async (start: () => Promise<string | null>) => {
    setBusy(true);
    const id = await start();
    if (id === null) {
      setBusy(false);
      return;
    }
    navigate(chatPath(id), { replace: true });
  };
  const startWithChosen = () => void open(() => StartChat.withAssistants(usable.filter((a) => chosen.includes(idText(a.id) ?? ''))));
  const startWithPerson = (contact: Contact) => void open(() => StartChat.withPerson(contact.user_id));

  return (
    <OverlayPage
      title={t('chat_list.new_chat')}
      testId="new-chat"
      actions={
        <>
          <Button variant="secondary" onClick={close}>
            {t('common.cancel')}
          </Button>
          <Button onClick={startWithChosen} disabled={busy || chosen.length === 0} testId="new-chat-start">
            {busy ? <Spinner size="sm" /> : t('chat_list.new_chat_start')}
          </Button>
        </>
      }
    >
      <p className="new-chat__hint">{t('chat_list.new_chat_hint')}</p>
      <div className="new-chat__lists">
        <h2 className="new-chat__heading">{t('chat_list.new_chat_assistants')}</h2>
        {assistants === null ? (
          <Spinner size="sm" label={t('common.loading')} />
        ) : usable.length === 0 ? (
          <p className="new-chat__empty">{t('chat_list.new_chat_no_assistants')}</p>
        ) : (
          <ul className="new-chat__list">
            {usable.map((assistant) => {
              const id = idText(assistant.id) ?? '';
              const name = assistant.name ?? '';
              return (
                <li key={id}>
                  <label className="new-chat__choice" data-testid={`new-chat-assistant-${id}`}>
                    <input type="checkbox" checked={chosen.includes(id)} onChange={() => toggle(id)} disabled={busy} />
                    <Avatar name={name || '?'} src={resolveAssistantProfileImageUrl(assistant.profile_image ?? null)} size={32} />
                    <span className="new-chat__name">{name}</span>
                  </label>
                </li>
              );
            })}
          </ul>
        )}
        {contacts !== null && contacts.length > 0 && (
          <>
            <h2 className="new-chat__heading">{t('chat_list.new_chat_people')}</h2>
            {contacts.map((contact) => (
              <ListRow
                key={String(contact.user_id)}
                testId={`new-chat-person-${contact.user_id}`}
                leading={<Avatar name={contact.name || contact.username || '?'} size={32} />}
                title={contact.name || contact.username}
                subtitle={contact.username ? `@${contact.username}` : undefined}
                {...(busy ? {} : { onClick: () => startWithPerson(contact) })}
              />
            ))}
          </>
        )}
      </div>
    </OverlayPage>
  );
}
