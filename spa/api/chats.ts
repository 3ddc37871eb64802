/** Requests about chats: the chat list, one chat's pages, members, and the chat-list mutations. */
import type { AxiosRequestConfig } from 'axios';
import { apiClient } from './client';
import { unwrapData, unwrapRecord } from './envelope';
import { isObject, type ChatGroup, type ChatGroupPayload, type ChatMember, type Id, type MessageRecord } from './chat-records';

/** Ids go into paths encoded: an id is data, never a path of its own. */
export const seg = (id: Id) => encodeURIComponent(String(id));

type RequestOptions = Pick<AxiosRequestConfig, 'signal' | 'skipErrorToast'>;

function list<T>(value: unknown): T[] {
  return Array.isArray(value) ? (value as T[]) : [];
}

function requireRecord<T extends object>(body: unknown, what: string): T {
  const record = unwrapRecord<T>(body);
  if (!record) throw new Error(`The service sent no ${what}`);
  return record;
}

export interface ChatGroupsAnswer {
  groups: ChatGroup[];
  status: string | null;
}

export async function getChatGroups(options: RequestOptions = {}): Promise<ChatGroupsAnswer> {
  const { data } = await apiClient.get<unknown>('/api/v1/chat/groups', options);
  const status = isObject(data) && typeof data.status === 'string' ? data.status : null;
  return { groups: list<ChatGroup>(unwrapData(data)), status };
}

export interface PageQuery {
  limit?: number;
  /** A message id: the page ends just before it. */
  before?: Id;
}

export async function getChatGroup(id: Id, query: PageQuery = {}, options: RequestOptions = {}): Promise<ChatGroupPayload> {
  const params: Record<string, string | number> = {};
  if (query.limit !== undefined) params.limit = query.limit;
  if (query.before !== undefined) params.before = String(query.before);
  const { data } = await apiClient.get<unknown>(`/api/v1/chat/group/${seg(id)}`, { ...options, params });
  return requireRecord<ChatGroupPayload>(data, 'chat');
}

/** The messages newer than the message `after`. */
export async function getChatGroupSince(id: Id, after: Id, options: RequestOptions = {}): Promise<MessageRecord[]> {
  const { data } = await apiClient.get<unknown>(`/api/v1/chat/group/${seg(id)}/since`, {
    ...options,
    params: { after: String(after) },
  });
  const payload = unwrapData(data);
  return list<MessageRecord>(isObject(payload) ? payload.messages : payload);
}

export async function getChatMembers(id: Id, options: RequestOptions = {}): Promise<ChatMember[]> {
  const { data } = await apiClient.get<unknown>(`/api/v1/chat/group/${seg(id)}/members`, options);
  const payload = unwrapData(data);
  return list<ChatMember>(isObject(payload) ? payload.members : payload);
}

export interface CreateChatInput {
  name: string;
  assistant_ids: Id[];
  folder_id?: Id | null;
  delete_after_minutes?: number;
}

export async function createChatGroup(input: CreateChatInput, options: RequestOptions = {}): Promise<ChatGroup> {
  const body: Record<string, unknown> = { name: input.name.trim(), assistant_ids: input.assistant_ids };
  if (input.folder_id !== undefined && input.folder_id !== null && String(input.folder_id) !== '') body.folder_id = input.folder_id;
  if (typeof input.delete_after_minutes === 'number' && input.delete_after_minutes >= 1) {
    body.delete_after_minutes = Math.round(input.delete_after_minutes);
  }
  const { data } = await apiClient.post<unknown>('/api/v1/chat/group/create', body, options);
  return requireRecord<ChatGroup>(data, 'chat');
}

export interface UpdateChatInput {
  name: string;
  assistant_ids?: Id[];
  /** Given: the chat's folder; null removes it. Omitted: unchanged. */
  folder_id?: Id | null;
}

export async function updateChatGroup(id: Id, input: UpdateChatInput): Promise<ChatGroup> {
  const body: Record<string, unknown> = { name: input.name.trim() };
  if (input.assistant_ids?.length) body.assistant_ids = input.assistant_ids;
  if (input.folder_id !== undefined) body.folder_id = input.folder_id;
  const { data } = await apiClient.post<unknown>(`/api/v1/chat/group/update/${seg(id)}`, body);
  return requireRecord<ChatGroup>(data, 'chat');
}

export async function pinChatGroup(id: Id): Promise<ChatGroup> {
  return requireRecord<ChatGroup>((await apiClient.get<unknown>(`/api/v1/chat/group/pinned/${seg(id)}`)).data, 'chat');
}

export async function unpinChatGroup(id: Id): Promise<ChatGroup> {
  return requireRecord<ChatGroup>((await apiClient.get<unknown>(`/api/v1/chat/group/unpinned/${seg(id)}`)).data, 'chat');
}

export async function deleteChatGroup(id: Id): Promise<void> {
  await apiClient.delete(`/api/v1/chat/group/delete/${seg(id)}`);
}

/** Drops the user's membership of a chat; a chat that no longer exists counts as forgotten. */
export async function forgetChat(id: Id): Promise<void> {
  try {
    await apiClient.delete(`/api/v1/chat/group/${seg(id)}/membership`, { skipErrorToast: [404] });
  } catch (error) {
    if ((error as { response?: { status?: number } }).response?.status === 404) return;
    throw error;
  }
}

/** Tells the service the user has seen the chat; the answer does not matter. */
export async function markChatSeen(id: Id): Promise<void> {
  await apiClient.post(`/api/v2/chat/group/${seg(id)}/seen`, undefined, { skipErrorToast: true });
}

/** "The user is typing" for the other people of a shared chat. */
export async function postTypingSignal(id: Id): Promise<void> {
  await apiClient.post(`/api/v1/chat/group/${seg(id)}/typing`, {});
}
