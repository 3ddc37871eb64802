/** The line a notification shows in the list, by its type. */
import type { TFunction } from 'i18next';
import type { NotificationRecord } from '@/api/notifications';

const KNOWN = [
  'chat_invite', 'folder_invite', 'invite_accepted', 'invite_declined', 'member_left_chat', 'member_removed_from_chat',
  'member_left_folder', 'member_removed_from_folder', 'member_role_changed', 'mention_in_chat', 'new_dm_message',
  'new_message_in_shared_chat', 'new_message_in_folder_chat', 'ai_response_ready', 'folder_sync_completed',
  'folder_sync_failed', 'master_chat_compression_completed', 'spider_scan_completed', 'spider_scan_failed',
  'file_conversion_completed', 'file_conversion_failed', 'image_generation_completed', 'video_generation_completed',
  'chat_shared_with_me', 'share_link_visited', 'contact_added', 'contact_request', 'contact_request_accepted',
  'kanban_task_assigned', 'kanban_mention_in_comment', 'kanban_task_completed', 'kanban_new_comment', 'incoming_call',
  'call_missed', 'call_declined', 'call_tasks_suggested',
] as const;
type KnownType = (typeof KNOWN)[number];

const FOLDER_NAMED: readonly string[] = [
  'folder_invite', 'member_left_folder', 'member_removed_from_folder', 'folder_sync_completed', 'folder_sync_failed',
  'master_chat_compression_completed',
];
const CONTEXT_NAMED: readonly string[] = ['invite_accepted', 'invite_declined', 'member_role_changed'];
const TASK_NAMED: readonly string[] = ['kanban_task_assigned', 'kanban_mention_in_comment', 'kanban_task_completed', 'kanban_new_comment'];

const text = (value: unknown) => (typeof value === 'string' ? value : '');

export function notificationText(n: Pick<NotificationRecord, 'type' | 'data'>, t: TFunction): string {
  const d = n.data;
  const from = text(d.from_user).trim() || t('notifications.someone');
  const inFolder = d.context === 'folder';
  let name = text(d.chat_name);
  if (FOLDER_NAMED.includes(n.type) || (CONTEXT_NAMED.includes(n.type) && inFolder)) name = text(d.folder_name);
  else if (TASK_NAMED.includes(n.type)) name = text(d.task_title);
  else if (n.type.startsWith('file_conversion')) name = text(d.file_name);
  if (!(KNOWN as readonly string[]).includes(n.type)) return t('notifications.text.other');
  // The key is built from the type, which the typed `t` cannot follow; KNOWN keeps it to real keys.
  const lookup = t as unknown as (key: `notifications.text.${KnownType}`, values: Record<string, string>) => string;
  return lookup(`notifications.text.${n.type as KnownType}`, {
    from,
    name,
    folder: text(d.folder_name),
    url: text(d.url),
    context: t(inFolder ? 'notifications.context_folder' : 'notifications.context_chat'),
  });
}
