/**
 * Where a notification leads: the chat, the folder or the folder's task board. Used by the
 * notification list and by system notifications, which route the page once clicked.
 */
import type { Id } from '@/api/chat-records';

export interface NotificationTarget {
  pathname: string;
  query: Record<string, string>;
}

const TO_CHAT = [
  'incoming_call', 'call_missed', 'call_declined', 'chat_invite', 'mention_in_chat', 'new_dm_message',
  'new_message_in_shared_chat', 'new_message_in_folder_chat', 'ai_response_ready', 'chat_shared_with_me',
  'share_link_visited', 'member_left_chat', 'member_removed_from_chat',
];
const BY_CONTEXT = ['invite_accepted', 'invite_declined', 'member_role_changed'];
const TO_FOLDER = [
  'folder_invite', 'member_left_folder', 'member_removed_from_folder', 'folder_sync_completed', 'folder_sync_failed',
  'master_chat_compression_completed',
];
const TO_TASK_BOARD = ['kanban_task_assigned', 'kanban_mention_in_comment', 'kanban_task_completed', 'kanban_new_comment'];

export interface TargetFields {
  type?: unknown;
  chat_uuid?: Id | null;
  folder_uuid?: Id | null;
  task_uuid?: Id | null;
  context?: unknown;
}

const present = (value: unknown): string | null =>
  (typeof value === 'string' && value !== '') || typeof value === 'number' ? String(value) : null;

/** The route of a notification, or null when its type has none or the id it needs is missing. */
export function resolveNotificationTarget(type: unknown, data: TargetFields): NotificationTarget | null {
  const chat = present(data.chat_uuid);
  const folder = present(data.folder_uuid);
  const toChat = chat === null ? null : { pathname: '/chat', query: { id: chat } };
  const toFolder = folder === null ? null : { pathname: `/folder/${encodeURIComponent(folder)}`, query: {} };
  if (typeof type !== 'string') return null;
  if (TO_CHAT.includes(type)) return toChat;
  if (BY_CONTEXT.includes(type)) return data.context === 'folder' && toFolder ? toFolder : toChat;
  if (TO_FOLDER.includes(type)) return toFolder;
  if (TO_TASK_BOARD.includes(type)) {
    if (folder === null) return null;
    const task = present(data.task_uuid);
    return { pathname: `/folder/${encodeURIComponent(folder)}/kanban`, query: task === null ? {} : { task } };
  }
  return null;
}

export function targetAddress(target: NotificationTarget): string {
  const query = new URLSearchParams(target.query).toString();
  return query ? `${target.pathname}?${query}` : target.pathname;
}

// ---- the page's navigator -----------------------------------------------------------------------

type Navigate = (address: string) => void;
let navigate: Navigate | null = null;

/** Set once by the page's entry with the router's navigation, so routines outside screens can route. */
export function setAppNavigator(next: Navigate | null): void {
  navigate = next;
}

/**
 * Routes the page to the target of a notification's fields (system notifications), optionally
 * after a delay; reports whether it navigated.
 */
export async function navigateToNotificationData(data: TargetFields, delayMs = 0): Promise<boolean> {
  if (data.type === 'ai_response_ready') return false;
  const target = resolveNotificationTarget(data.type, data);
  if (!target || !navigate) return false;
  if (delayMs > 0) await new Promise((resolve) => setTimeout(resolve, delayMs));
  try {
    navigate(targetAddress(target));
    return true;
  } catch {
    return false;
  }
}
