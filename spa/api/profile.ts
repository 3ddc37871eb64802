/** The signed-in user's profile: reading, editing, nickname, password and photo. */
import { loadClient } from './load-client';
import { AuthRequestError, bodyOf, failureOf, joinedErrors, nonEmptyText } from './auth-errors';
import { unwrapData, unwrapRecord } from './envelope';
import { resolveProfilePhotoUrl } from '@/lib/media-urls';

export const PROFILE_TIMEOUT_MS = 30_000;

export interface Profile {
  id: string | number;
  email: string;
  nickname: string;
  username: string;
  first_name: string;
  last_name: string;
  /** The photo path as the service gives it. */
  photo: string | null;
  /** The photo's address for the page, or null without a photo. */
  photo_url: string | null;
  quick_chat_neural_network_id: string | number | null;
  quick_chat_model: string | null;
  [member: string]: unknown;
}

function textOr(value: unknown, fallback = ''): string {
  return typeof value === 'string' ? value : typeof value === 'number' ? String(value) : fallback;
}

/** A profile record from an answer (or the cache), or null when it holds none. */
export function readProfile(raw: unknown): Profile | null {
  const record = unwrapRecord(raw);
  if (!record) return null;
  const id = record.id;
  if (typeof id !== 'string' && typeof id !== 'number') return null;
  const username = textOr(record.username);
  const nickname = textOr(record.nickname) || username;
  const photo = nonEmptyText(record.photo) ?? null;
  const quickId = record.quick_chat_neural_network_id;
  return {
    ...record,
    id,
    email: textOr(record.email),
    nickname,
    username,
    first_name: textOr(record.first_name),
    last_name: textOr(record.last_name),
    photo,
    photo_url: resolveProfilePhotoUrl(photo),
    quick_chat_neural_network_id: typeof quickId === 'string' || typeof quickId === 'number' ? quickId : null,
    quick_chat_model: nonEmptyText(record.quick_chat_model) ?? null,
  };
}

function requireProfile(raw: unknown): Profile {
  const profile = readProfile(raw);
  if (!profile) throw new AuthRequestError('The service sent no profile', null);
  return profile;
}

/** A failure of the screens' own requests, with the service's message when it gave one. */
function explained(error: unknown): AuthRequestError {
  const { status, body } = failureOf(error);
  return new AuthRequestError(nonEmptyText(body.message) ?? joinedErrors(body.errors) ?? '', status, body);
}

export async function getProfile(): Promise<Profile> {
  const { apiClient } = await loadClient();
  const response = await apiClient.get('/api/v1/user/profile', { signal: AbortSignal.timeout(PROFILE_TIMEOUT_MS) });
  return requireProfile(response.data);
}

export interface ProfileChanges {
  nickname?: string;
  name?: string;
  last_name?: string;
}

export async function updateProfile(changes: ProfileChanges): Promise<Profile> {
  try {
    const { apiClient } = await loadClient();
    return requireProfile((await apiClient.put('/api/v1/user/profile', changes, { skipErrorToast: true })).data);
  } catch (error) {
    throw error instanceof AuthRequestError ? error : explained(error);
  }
}

export interface UsernameCheck {
  available: boolean;
  cooldownDaysRemaining: number;
}

export async function checkUsername(username: string, signal?: AbortSignal): Promise<UsernameCheck> {
  const { apiClient } = await loadClient();
  const response = await apiClient.get('/api/v1/user/profile/username/check', {
    params: { username },
    skipErrorToast: true,
    ...(signal ? { signal } : {}),
  });
  const data = bodyOf(unwrapData(response.data));
  const days = Number(data.cooldown_days_remaining);
  return { available: data.available === true, cooldownDaysRemaining: Number.isFinite(days) && days > 0 ? days : 0 };
}

export async function changePassword(currentPassword: string, newPassword: string, confirmation: string): Promise<void> {
  try {
    const { apiClient } = await loadClient();
    await apiClient.put(
      '/api/v1/user/profile/password',
      { current_password: currentPassword, new_password: newPassword, new_password_confirmation: confirmation },
      { skipErrorToast: true },
    );
  } catch (error) {
    throw explained(error);
  }
}

export async function uploadProfilePhoto(photo: Blob, fileName = 'photo.jpg'): Promise<Profile> {
  const file = photo.type ? photo : new Blob([photo], { type: 'image/jpeg' });
  const form = new FormData();
  form.append('photo', file, photo instanceof File && photo.name ? photo.name : fileName);
  const { apiClient } = await loadClient();
  // For form data axios drops the JSON content type, so the browser writes the multipart boundary.
  const response = await apiClient.post('/api/v1/user/profile/photo', form);
  return requireProfile(response.data);
}
