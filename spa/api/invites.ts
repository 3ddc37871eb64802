/** Invitations to chats and folders that wait for the user's answer. */
import { apiClient } from './client';
import { seg } from './chats';
import { unwrapData } from './envelope';
import { isObject, type Id } from './chat-records';

export interface ChatInvite {
  chat_id: Id;
  chat_name: string;
  invited_by: string | null;
}

export async function getChatInvites(): Promise<ChatInvite[]> {
  const { data } = await apiClient.get<unknown>('/api/v1/chat/group/invites');
  const payload = unwrapData(data);
  const list = Array.isArray(payload) ? payload : isObject(payload) && Array.isArray(payload.invites) ? payload.invites : [];
  return list.flatMap((raw) =>
    isObject(raw) && (typeof raw.chat_id === 'number' || typeof raw.chat_id === 'string')
      ? [{
          chat_id: raw.chat_id,
          chat_name: typeof raw.chat_name === 'string' ? raw.chat_name : '',
          invited_by: typeof raw.invited_by === 'string' && raw.invited_by !== '' ? raw.invited_by : null,
        }]
      : [],
  );
}

export const acceptChatInvite = (chatId: Id) => apiClient.post(`/api/v1/chat/group/invites/${seg(chatId)}/accept`).then(() => undefined);
export const declineChatInvite = (chatId: Id) => apiClient.post(`/api/v1/chat/group/invites/${seg(chatId)}/decline`).then(() => undefined);
export const acceptFolderInvite = (folderId: Id) => apiClient.post(`/api/v1/chat/folder/invites/${seg(folderId)}/accept`).then(() => undefined);
export const declineFolderInvite = (folderId: Id) => apiClient.post(`/api/v1/chat/folder/invites/${seg(folderId)}/decline`).then(() => undefined);
