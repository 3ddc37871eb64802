/**
 * Requests of sending: the send itself, both regenerations, the report of a locally generated
 * answer, file uploads, and the address of a message's answer stream.
 */
import type { AxiosRequestConfig } from 'axios';
import { apiAddress } from '@/lib/config';
import { apiClient } from './client';
import { unwrapData, unwrapRecord } from './envelope';
import { isObject, type Id, type MessageRecord, type MessageType } from './chat-records';
import { seg } from './chats';

type RequestOptions = Pick<AxiosRequestConfig, 'signal' | 'timeout'>;

/** What POST /chat/group/send carries. Optional members are left out when empty. */
export interface SendBody {
  message: string;
  message_type: MessageType;
  web_search: boolean;
  use_streaming: true;
  supports_local_llm: boolean;
  assistant_ids?: string[];
  file_ids?: string[];
  selected_message_uuids?: string[];
  voice?: string;
  /** Makes a repeated send (after a time-out or from the offline queue) answer with what the first one stored. */
  client_message_id: string;
}

/** The send's result: the created messages (chats with assistants) or the stored message (chats of people). */
export type SendResult =
  | { kind: 'messages'; messages: MessageRecord[] }
  | { kind: 'stored'; messageHash: string | null; userMessageId: string | null };

export function readSendResult(body: unknown): SendResult {
  const payload = unwrapData(body);
  if (Array.isArray(payload)) return { kind: 'messages', messages: payload.filter(isObject) as MessageRecord[] };
  const record = isObject(payload) ? payload : {};
  const text = (v: unknown) => (typeof v === 'string' && v !== '' ? v : typeof v === 'number' ? String(v) : null);
  return {
    kind: 'stored',
    messageHash: text(record.message_hash) ?? text(record.message_id),
    userMessageId: text(record.user_message_id),
  };
}

export async function postSend(chatId: Id, body: SendBody, options: RequestOptions = {}): Promise<SendResult> {
  const { data } = await apiClient.post<unknown>(`/api/v1/chat/group/send/${seg(chatId)}`, body, { ...options, skipErrorToast: true });
  return readSendResult(data);
}

export async function regenerateAnswer(answerId: Id, options: RequestOptions = {}): Promise<MessageRecord> {
  const { data } = await apiClient.get<unknown>(`/api/v1/chat/group/network-response/regen/${seg(answerId)}`, options);
  const record = unwrapRecord<MessageRecord>(data);
  if (!record || typeof record.message_hash !== 'string' || record.message_hash === '') throw new Error('Empty regen response');
  return record;
}

export async function regenerateUserMessage(messageId: Id, assistantIds: readonly Id[], options: RequestOptions = {}): Promise<MessageRecord[]> {
  const params = assistantIds.length > 0 ? { assistant_ids: assistantIds.map(String).join(',') } : undefined;
  const { data } = await apiClient.get<unknown>(`/api/v1/chat/group/user-message/regen/${seg(messageId)}`, { ...options, params });
  const payload = unwrapData(data);
  return Array.isArray(payload) ? (payload.filter(isObject) as MessageRecord[]) : [];
}

export interface LocalCompletion {
  response: string;
  local_model_id?: string;
  tokens_used?: number;
  /** A failed generation: the answer is stored as failed with this text, never as a finished answer. */
  error?: string;
}

export async function completeLocalNetworkResponse(uuid: Id, completion: LocalCompletion): Promise<void> {
  const body: Record<string, unknown> = { response: completion.response };
  if (completion.local_model_id !== undefined) body.local_model_id = completion.local_model_id;
  if (completion.tokens_used !== undefined) body.tokens_used = completion.tokens_used;
  if (completion.error !== undefined) body.error = completion.error;
  await apiClient.post(`/api/v2/network-response/${seg(uuid)}/complete-local`, body, { skipErrorToast: true });
}

/** A file record of the user's library as the service returns it. */
export interface UserFileRecord {
  id: Id;
  file_name?: string;
  file_original_name?: string;
  file_mime_type?: string;
  file_size?: number;
  url?: string;
  status?: unknown;
  [field: string]: unknown;
}

export interface UploadOptions {
  signal?: AbortSignal;
  /** Whole percent, 0..100; not called when the total is unknown. */
  onProgress?: (percent: number) => void;
}

export async function uploadUserFile(file: File, options: UploadOptions = {}): Promise<UserFileRecord> {
  const form = new FormData();
  form.append('file', file.type ? file : new File([file], file.name, { type: 'application/octet-stream' }), file.name);
  // For form data axios drops the JSON content type, so the browser writes the multipart boundary.
  const { data } = await apiClient.post<unknown>('/api/v1/user/file/upload', form, {
    ...(options.signal ? { signal: options.signal } : {}),
    skipErrorToast: true,
    // A large file on a slow line takes longer than the usual request time-out.
    timeout: 0,
    onUploadProgress: (event) => {
      if (!options.onProgress || !event.total) return;
      options.onProgress(Math.min(100, Math.max(0, Math.round((event.loaded / event.total) * 100))));
    },
  });
  const record = unwrapRecord<UserFileRecord>(data);
  if (!record || record.id === undefined || record.id === null || record.id === '') throw new Error('Upload answered without a file id');
  return record;
}

/**
 * The answer stream of one message. The token travels in the Authorization header only: an address
 * ends up in logs and histories, a header does not.
 */
export function answerStreamUrl(messageHash: string): string {
  return `${apiAddress('/sse-stream')}?${new URLSearchParams({ uuid: messageHash, timeout: '300' }).toString()}`;
}
