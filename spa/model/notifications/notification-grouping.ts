/** Runs of message notifications of one chat shown as one entry ("3 new messages in …"). */
import { idText, parseTime, type Id } from '@/api/chat-records';
import type { NotificationRecord } from '@/api/notifications';

export const GROUP_WINDOW_MS = 300_000;
const GROUPABLE: readonly string[] = ['new_message_in_shared_chat', 'new_message_in_folder_chat'];

export interface GroupedNotification {
  _grouped: true;
  id: string;
  type: string;
  chat_uuid: Id | null;
  folder_uuid: Id | null;
  chat_name: string;
  folder_name: string;
  count: number;
  notifications: NotificationRecord[];
  is_read: boolean;
  created_at: string;
}

export type NotificationEntry = NotificationRecord | GroupedNotification;

export function isGrouped(entry: NotificationEntry): entry is GroupedNotification {
  return (entry as GroupedNotification)._grouped === true;
}

function joins(run: NotificationRecord[], next: NotificationRecord): boolean {
  const first = run[0]!;
  const last = run[run.length - 1]!;
  if (next.type !== first.type) return false;
  // Absent ids are equal to each other: two messages of a chat outside any folder do group.
  if (idText(next.data.chat_uuid) !== idText(first.data.chat_uuid)) return false;
  if (idText(next.data.folder_uuid) !== idText(first.data.folder_uuid)) return false;
  const a = parseTime(last.created_at);
  const b = parseTime(next.created_at);
  return a !== null && b !== null && Math.abs(a - b) <= GROUP_WINDOW_MS;
}

function entryOf(run: NotificationRecord[]): NotificationEntry {
  if (run.length === 1) return run[0]!;
  const first = run[0]!;
  const text = (value: unknown) => (typeof value === 'string' ? value : '');
  return {
    _grouped: true,
    id: `group-${run.map((n) => n.id).join('-')}`,
    type: first.type,
    chat_uuid: first.data.chat_uuid ?? null,
    folder_uuid: first.data.folder_uuid ?? null,
    chat_name: text(first.data.chat_name),
    folder_name: text(first.data.folder_name),
    count: run.length,
    notifications: run,
    is_read: run.every((n) => n.is_read),
    created_at: first.created_at,
  };
}

/** The list in order with consecutive message notifications of one chat, each within 5 minutes of the previous, merged. */
export function groupedNotifications(list: readonly NotificationRecord[]): NotificationEntry[] {
  const out: NotificationEntry[] = [];
  let run: NotificationRecord[] = [];
  const close = () => {
    if (run.length > 0) out.push(entryOf(run));
    run = [];
  };
  for (const n of list) {
    if (!GROUPABLE.includes(n.type)) {
      close();
      out.push(n);
    } else if (run.length > 0 && joins(run, n)) {
      run.push(n);
    } else {
      close();
      run = [n];
    }
  }
  close();
  return out;
}
