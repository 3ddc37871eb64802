/** Answering an invitation from the notification list: the request by type, then the read mark. */
import { acceptContactRequest, declineContactRequest } from '@/api/contacts';
import { acceptChatInvite, acceptFolderInvite, declineChatInvite, declineFolderInvite } from '@/api/invites';
import type { Id } from '@/api/chat-records';
import type { NotificationRecord } from '@/api/notifications';

export type InviteAnswer = 'accept' | 'decline';

interface InviteRequest {
  target: Id;
  accept: (id: Id) => Promise<void>;
  decline: (id: Id) => Promise<void>;
}

/** The invitation a notification carries, when it can still be answered from the list. */
export function answerableInvite(n: Pick<NotificationRecord, 'type' | 'data'>): InviteRequest | null {
  const d = n.data;
  const id = (value: unknown) => ((typeof value === 'string' && value !== '') || typeof value === 'number' ? value : null);
  if (n.type === 'chat_invite' && id(d.chat_uuid) !== null && d.invite_pending !== false) {
    return { target: id(d.chat_uuid)!, accept: acceptChatInvite, decline: declineChatInvite };
  }
  if (n.type === 'folder_invite' && id(d.folder_uuid) !== null && d.invite_pending !== false) {
    return { target: id(d.folder_uuid)!, accept: acceptFolderInvite, decline: declineFolderInvite };
  }
  if (n.type === 'contact_request' && id(d.from_user_id) !== null) {
    return { target: id(d.from_user_id)!, accept: acceptContactRequest, decline: declineContactRequest };
  }
  return null;
}
