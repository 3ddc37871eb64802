/** Requests about presence: the user's own record and the heartbeat of this page. */
import { apiClient } from './client';
import { unwrapRecord } from './envelope';

export type PresenceStatus = 'online' | 'away' | 'dnd' | 'invisible' | 'offline';
export type ManualStatus = 'auto' | Exclude<PresenceStatus, 'offline'>;
export type LastSeenVisibility = 'everyone' | 'contacts' | 'nobody';

export interface OwnPresence {
  status: string;
  manual_status: string;
  last_seen_visibility: LastSeenVisibility;
  custom_emoji: string | null;
  custom_text: string | null;
  in_call: boolean;
}

export interface PresenceUpdate {
  status?: string;
  expiry?: string;
  custom_emoji?: string;
  custom_text?: string;
  last_seen_visibility?: LastSeenVisibility;
}

const VISIBILITIES: readonly string[] = ['everyone', 'contacts', 'nobody'];
const text = (value: unknown) => (typeof value === 'string' && value !== '' ? value : null);

export function readOwnPresence(body: unknown): OwnPresence {
  const record = unwrapRecord<Record<string, unknown>>(body) ?? {};
  return {
    status: typeof record.status === 'string' ? record.status : 'online',
    manual_status: typeof record.manual_status === 'string' ? record.manual_status : 'auto',
    last_seen_visibility: (VISIBILITIES.includes(record.last_seen_visibility as string)
      ? record.last_seen_visibility
      : 'everyone') as LastSeenVisibility,
    custom_emoji: text(record.custom_emoji),
    custom_text: text(record.custom_text),
    in_call: record.in_call === true,
  };
}

export async function getPresence(): Promise<OwnPresence> {
  const { data } = await apiClient.get<unknown>('/api/v2/presence');
  return readOwnPresence(data);
}

export async function updatePresence(update: PresenceUpdate): Promise<OwnPresence> {
  const { data } = await apiClient.put<unknown>('/api/v2/presence', update, { skipErrorToast: true });
  return readOwnPresence(data);
}

export async function sendPresenceHeartbeat(state: 'online' | 'away', conn: string): Promise<void> {
  await apiClient.post('/api/v2/presence/heartbeat', { state, conn }, { skipErrorToast: true });
}
