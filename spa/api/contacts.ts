/** Requests about the user's contacts: lists, search, requests, favourites and direct chats. */
import { apiClient } from './client';
import { seg } from './chats';
import { unwrapData } from './envelope';
import { isObject, type ChatGroup, type Id } from './chat-records';

export interface Contact {
  user_id: number;
  name: string;
  username: string;
  is_favorite: boolean;
  from_chat: boolean;
  request_incoming: boolean;
  request_outgoing: boolean;
  status: string | null;
  last_seen_at: string | null;
  custom_emoji: string | null;
  custom_text: string | null;
  in_call: boolean;
}

const text = (value: unknown) => (typeof value === 'string' && value !== '' ? value : null);

export function readContact(raw: unknown): Contact | null {
  if (!isObject(raw)) return null;
  const id = typeof raw.user_id === 'string' ? Number(raw.user_id) : raw.user_id;
  if (typeof id !== 'number' || !Number.isFinite(id)) return null;
  const username = typeof raw.username === 'string' ? raw.username : '';
  return {
    user_id: id,
    name: text(raw.name) ?? username,
    username,
    is_favorite: raw.is_favorite === true,
    from_chat: raw.from_chat === true,
    request_incoming: raw.request_incoming === true,
    request_outgoing: raw.request_outgoing === true,
    status: text(raw.status),
    last_seen_at: text(raw.last_seen_at),
    custom_emoji: text(raw.custom_emoji),
    custom_text: text(raw.custom_text),
    in_call: raw.in_call === true,
  };
}

function contactList(body: unknown): Contact[] {
  const payload = unwrapData(body);
  const list = isObject(payload) ? payload.contacts : isObject(body) ? body.contacts : null;
  return Array.isArray(list) ? list.map(readContact).filter((c): c is Contact => c !== null) : [];
}

export async function listContacts(chatId?: Id | null): Promise<Contact[]> {
  const params = chatId !== undefined && chatId !== null && String(chatId) !== '' ? { chat_id: String(chatId) } : undefined;
  const { data } = await apiClient.get<unknown>('/api/v2/contacts', { params });
  return contactList(data);
}

/** No request for blank text. */
export async function searchContacts(query: string): Promise<Contact[]> {
  const q = query.trim();
  if (q === '') return [];
  const { data } = await apiClient.get<unknown>('/api/v2/contacts/search', { params: { q }, skipErrorToast: true });
  return contactList(data);
}

export async function getContact(userId: Id): Promise<Contact | null> {
  const { data } = await apiClient.get<unknown>(`/api/v2/contacts/${seg(userId)}`);
  const payload = unwrapData(data);
  return readContact(isObject(payload) && 'contact' in payload ? payload.contact : isObject(data) ? data.contact : null);
}

export async function inviteContactByEmail(email: string): Promise<{ userExists: boolean }> {
  const { data } = await apiClient.post<unknown>('/api/v2/contacts/invite', { email: email.trim() }, { skipErrorToast: true });
  const payload = unwrapData(data);
  return { userExists: isObject(payload) && payload.user_exists === true };
}

export const favoriteContact = (userId: Id) => apiClient.post(`/api/v2/contacts/${seg(userId)}/favorite`).then(() => undefined);
export const unfavoriteContact = (userId: Id) => apiClient.delete(`/api/v2/contacts/${seg(userId)}/favorite`).then(() => undefined);
export const removeContact = (userId: Id) => apiClient.delete(`/api/v2/contacts/${seg(userId)}`).then(() => undefined);
export const restoreContact = (userId: Id) => apiClient.post(`/api/v2/contacts/${seg(userId)}/restore`).then(() => undefined);
export const acceptContactRequest = (userId: Id) => apiClient.post(`/api/v2/contacts/${seg(userId)}/accept`).then(() => undefined);
export const declineContactRequest = (userId: Id) => apiClient.post(`/api/v2/contacts/${seg(userId)}/decline`).then(() => undefined);

/** The direct chat with the contact, opened or created by the service. */
export async function openDmWithContact(userId: Id): Promise<ChatGroup> {
  const { data } = await apiClient.post<unknown>(`/api/v2/contacts/${seg(userId)}/dm`);
  const payload = unwrapData(data);
  const chat = isObject(payload) && 'chat' in payload ? payload.chat : isObject(data) ? data.chat : null;
  if (!isObject(chat) || (typeof chat.id !== 'number' && typeof chat.id !== 'string')) throw new Error('The service sent no chat');
  return chat as ChatGroup;
}
