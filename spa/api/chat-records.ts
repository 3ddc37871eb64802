/**
 * The records exchanged with the service about chats, as the client reads them. The service sends
 * more fields than listed; records keep them (index signatures) so nothing is lost on a round trip.
 * Identifiers are compared as text, times are ISO 8601 texts compared by parsing.
 */

export type Id = string | number;

export const MESSAGE_TYPES = [
  'text_to_text',
  'text_to_image',
  'image_to_text',
  'image_to_image',
  'text_to_file',
  'file_to_text',
  'file_to_file',
] as const;
export type MessageType = (typeof MESSAGE_TYPES)[number];

export interface AssistantSettings {
  model?: string;
  max_tokens?: number;
  temperature?: number;
  allowed_message_types?: string[];
  allowed_file_types?: string[];
  local_model_id?: string;
  [field: string]: unknown;
}

/** An assistant as the service sends it, in a chat or in the user's list. */
export interface AssistantRecord {
  id: Id;
  name?: string;
  sys_name?: string;
  prompt?: string;
  prompt_file?: Id | null;
  neural_network_id?: Id;
  settings?: AssistantSettings;
  allowed_message_types?: string[];
  image?: unknown;
  folder_id?: Id | null;
  profile_image?: string | null;
  is_model_active?: boolean;
  status?: { sys_name?: string; [field: string]: unknown } | null;
  deleted_at?: string | null;
  [field: string]: unknown;
}

export interface FolderRecord {
  id: Id;
  name?: string;
  color?: string | null;
  sort_order?: number;
  unread_count?: number;
  owner_id?: Id | null;
  is_shared?: boolean;
  is_synced?: boolean;
  master_chat_id?: string | null;
  master_chat_name?: string | null;
  [field: string]: unknown;
}

/** A chat of the user's chat list. */
export interface ChatGroup {
  id: Id;
  uuid?: Id;
  name?: string | null;
  created_at?: string;
  updated_at?: string;
  /** When the user pinned the chat, or null. */
  pinned?: string | null;
  folder?: FolderRecord | null;
  unread_count?: number;
  is_master_chat?: boolean;
  is_dm?: boolean;
  is_member_chat?: boolean;
  has_active_members?: boolean;
  is_read_only?: boolean;
  delete_at?: string | null;
  mode?: string;
  share?: { shared?: boolean; share_id?: string | null; share_url?: string | null } | null;
  child_chats?: ChatGroup[];
  assistants?: AssistantRecord[];
  [field: string]: unknown;
}

export interface Reaction {
  emoji: string;
  count: number;
  reacted_by_me?: boolean;
  nicknames?: string[];
}

/** A user message or an assistant's answer (network response) of a chat's flat message list. */
export interface MessageRecord {
  id?: Id;
  uuid?: Id;
  role?: 'user' | 'assistant' | string;
  message_hash?: string;
  message?: string;
  content?: string;
  text?: string;
  created_at?: string;
  edited_at?: string | null;
  deleted_at?: string | null;
  content_deleted_at?: string | null;
  pinned?: string | null;
  pinned_at?: string | null;
  reactions?: Reaction[];
  files?: Array<{ id?: Id; [field: string]: unknown }>;
  selected_message_uuids?: unknown[];
  sender_nickname?: string | null;
  user_name?: string | null;
  seen_by?: Array<{ nickname?: string; [field: string]: unknown }>;
  system_event?: string | null;
  fork_context?: boolean;
  forwarded_from?: unknown;
  message_type_id?: number;
  // Answers
  assistant_id?: Id | null;
  assistant_name?: string | null;
  network_response_id?: Id | null;
  status?: { sys_name?: string; [field: string]: unknown } | null;
  error_type?: string | null;
  error_message?: string | null;
  citations?: unknown[];
  scanned_sources?: unknown[];
  // Client-side marks
  optimisticStatus?: 'sending' | 'queued' | 'failed';
  is_typing?: boolean;
  stream_complete_received?: boolean;
  is_regenerate?: boolean;
  assistant?: AssistantRecord;
  selected_messages?: MessageRecord[];
  [field: string]: unknown;
}

export interface ServerPin {
  id: Id;
  kind: 'user' | 'assistant' | string;
  author?: string;
  preview?: string;
  message_hash?: string;
  pinned_at?: string;
}

/** GET /api/v1/chat/group/{id}: one page of a chat with its facts. */
export interface ChatGroupPayload {
  name?: string | null;
  mode?: string;
  debate_status?: string;
  is_master_chat?: boolean;
  folder?: { id?: Id; uuid?: Id; [field: string]: unknown } | null;
  folder_id?: Id | null;
  assistants?: AssistantRecord[];
  messages?: MessageRecord[];
  has_more?: boolean;
  oldest_message_id?: Id | null;
  pinned_messages?: ServerPin[];
  is_dm?: boolean;
  has_left?: boolean;
  has_active_members?: boolean;
  is_member_chat?: boolean;
  has_folder_members?: boolean;
  [field: string]: unknown;
}

export interface ChatMember {
  user_id: Id;
  username: string;
  name?: string;
  status?: string;
  role?: string;
  can_send_prompts?: boolean;
  can_manage_members?: boolean;
  can_generate_photos?: boolean;
  [field: string]: unknown;
}

export function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** An identifier as text; null for anything that is not one. */
export function idText(value: unknown): string | null {
  if (typeof value === 'string') return value === '' ? null : value;
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return null;
}

export function sameId(a: unknown, b: unknown): boolean {
  const x = idText(a);
  return x !== null && x === idText(b);
}

/** Milliseconds since the epoch, or null when the time cannot be parsed. */
export function parseTime(value: unknown): number | null {
  if (typeof value !== 'string' || value.trim() === '') return null;
  const ms = Date.parse(value);
  return Number.isNaN(ms) ? null : ms;
}

/** The text of a message: `message`, else `content`, else `text`, with "<br>" tags as line breaks. */
export function messageText(record: Pick<MessageRecord, 'message' | 'content' | 'text'>): string {
  const raw = [record.message, record.content, record.text].find((v) => typeof v === 'string') ?? '';
  return raw.replace(/<br\s*\/?>/gi, '\n');
}

/** The mention handle derived from a name: runs of non letters and digits become "_", lower case. */
export function deriveMentionHandle(name: string): string {
  return name.replace(/[^\p{L}\p{N}]+/gu, '_').toLowerCase();
}

/** An assistant's mention handle: its `sys_name`, else one derived from its name. */
export function mentionHandle(assistant: Pick<AssistantRecord, 'sys_name' | 'name'>): string {
  const own = typeof assistant.sys_name === 'string' ? assistant.sys_name.trim() : '';
  return own !== '' ? own : deriveMentionHandle(assistant.name ?? '');
}

/** The valid message types in a list (trimmed, any letter case), each once, in list order. */
export function validMessageTypes(list: unknown): MessageType[] {
  if (!Array.isArray(list)) return [];
  const out: MessageType[] = [];
  for (const item of list) {
    if (typeof item !== 'string') continue;
    const type = item.trim().toLowerCase() as MessageType;
    if ((MESSAGE_TYPES as readonly string[]).includes(type) && !out.includes(type)) out.push(type);
  }
  return out;
}
