/** Requests about the user's notifications, their categories' muting and browser push. */
import { apiClient } from './client';
import { seg } from './chats';
import { isObject, type Id } from './chat-records';

export interface NotificationData {
  from_user?: string | null;
  from_user_id?: Id | null;
  chat_uuid?: Id | null;
  chat_name?: string | null;
  folder_uuid?: Id | null;
  folder_name?: string | null;
  context?: string | null;
  invite_pending?: boolean;
  task_title?: string | null;
  task_uuid?: Id | null;
  url?: string | null;
  file_name?: string | null;
  kind?: string | null;
  task_count?: number | null;
  suggestion_id?: Id | null;
  [field: string]: unknown;
}

export interface NotificationRecord {
  id: Id;
  type: string;
  is_read: boolean;
  created_at: string;
  data: NotificationData;
}

export const NOTIFICATION_CATEGORIES = [
  'invites',
  'member_lifecycle',
  'messages',
  'mentions',
  'smart_folder',
  'background_jobs',
  'sharing',
] as const;
export type NotificationCategory = (typeof NOTIFICATION_CATEGORIES)[number];

export interface NotificationPreference {
  category: string;
  is_muted: boolean;
}

/** A notification as the client holds it: unknown shapes are made safe to read, never dropped. */
export function normaliseNotification(raw: unknown): NotificationRecord | null {
  if (!isObject(raw) || (typeof raw.id !== 'number' && typeof raw.id !== 'string')) return null;
  return {
    id: raw.id,
    type: typeof raw.type === 'string' ? raw.type : '',
    is_read: raw.is_read === true,
    created_at: typeof raw.created_at === 'string' ? raw.created_at : new Date().toISOString(),
    data: isObject(raw.data) ? (raw.data as NotificationData) : {},
  };
}

export interface NotificationsPage {
  notifications: NotificationRecord[];
  unreadCount: number;
}

const count = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) && value > 0 ? Math.floor(value) : 0);

export async function getNotifications(page = 1): Promise<NotificationsPage> {
  const { data } = await apiClient.get<unknown>('/api/v2/notifications', { params: { page } });
  if (!isObject(data) || !Array.isArray(data.data) || typeof data.unread_count !== 'number') {
    return { notifications: [], unreadCount: 0 };
  }
  return {
    notifications: data.data.map(normaliseNotification).filter((n): n is NotificationRecord => n !== null),
    unreadCount: count(data.unread_count),
  };
}

export async function getNotificationsCount(): Promise<number> {
  const { data } = await apiClient.get<unknown>('/api/v2/notifications/count', { skipErrorToast: true });
  return isObject(data) ? count(data.count) : 0;
}

export async function markNotificationRead(id: Id): Promise<void> {
  await apiClient.patch(`/api/v2/notifications/${seg(id)}/read`);
}

export async function markAllNotificationsRead(): Promise<void> {
  await apiClient.patch('/api/v2/notifications/read-all');
}

export async function getNotificationPreferences(): Promise<NotificationPreference[]> {
  const { data } = await apiClient.get<unknown>('/api/v2/notifications/preferences');
  const list = isObject(data) && Array.isArray(data.preferences) ? data.preferences : [];
  return list.flatMap((p) =>
    isObject(p) && typeof p.category === 'string' ? [{ category: p.category, is_muted: p.is_muted === true }] : [],
  );
}

export async function updateNotificationPreference(category: string, isMuted: boolean): Promise<void> {
  await apiClient.patch(`/api/v2/notifications/preferences/${seg(category)}`, { is_muted: isMuted });
}

export async function getVapidPublicKey(): Promise<string> {
  const { data } = await apiClient.get<unknown>('/api/v2/push-subs/vapid-public-key', { skipErrorToast: true });
  return isObject(data) && typeof data.public_key === 'string' ? data.public_key : '';
}

export interface PushSubscriptionBody {
  endpoint: string;
  keys: { p256dh: string; auth: string };
  ua: string;
}

export async function registerPushSubscription(body: PushSubscriptionBody): Promise<void> {
  await apiClient.post('/api/v2/push-subs', body, { skipErrorToast: true });
}

export async function unregisterPushSubscription(endpoint: string): Promise<void> {
  await apiClient.delete('/api/v2/push-subs', { data: { endpoint }, skipErrorToast: true });
}
