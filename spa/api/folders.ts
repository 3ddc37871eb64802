/** Requests about the user's chat folders: the list, their sync status, and filing chats. */
import { apiClient } from './client';
import { unwrapData, unwrapRecord } from './envelope';
import { idText, isObject, type FolderRecord, type Id } from './chat-records';
import { seg } from './chats';

export async function getFolders(): Promise<FolderRecord[]> {
  const payload = unwrapData((await apiClient.get<unknown>('/api/v1/chat/folders')).data);
  return Array.isArray(payload) ? (payload as FolderRecord[]) : [];
}

export interface FolderSyncStatus {
  is_synced: boolean;
  master_chat: { id: string; name: string | null } | null;
}

/** Anything that is not a sync status object means: not synced, no master chat. */
export function readSyncStatus(raw: unknown): FolderSyncStatus {
  const record = unwrapRecord(raw) ?? {};
  const master = isObject(record.master_chat) ? record.master_chat : null;
  const masterId = master ? idText(master.id) : null;
  return {
    is_synced: record.is_synced === true,
    master_chat: masterId ? { id: masterId, name: typeof master!.name === 'string' ? master!.name : null } : null,
  };
}

export async function getFolderSyncStatus(id: Id): Promise<FolderSyncStatus> {
  return readSyncStatus((await apiClient.get<unknown>(`/api/v1/folders/${seg(id)}/sync-status`)).data);
}

/** The sync status of many folders at once, by folder id. */
export async function getFoldersSyncStatusBulk(ids: readonly Id[]): Promise<Map<string, FolderSyncStatus>> {
  const { data } = await apiClient.get<unknown>('/api/v1/folders/sync-status-bulk', {
    params: { folder_ids: ids.map(String).join(',') },
  });
  const payload = unwrapData(data);
  const out = new Map<string, FolderSyncStatus>();
  if (isObject(payload)) for (const [id, status] of Object.entries(payload)) out.set(id, readSyncStatus(status));
  return out;
}

export function withSyncStatus(folder: FolderRecord, status: FolderSyncStatus): FolderRecord {
  return {
    ...folder,
    is_synced: status.is_synced,
    master_chat_id: status.master_chat?.id ?? null,
    master_chat_name: status.master_chat?.name ?? null,
  };
}

/**
 * The folders with their sync status from one bulk request (none for an empty list). A folder the
 * answer does not name, and every folder when the request fails, stays as it was.
 */
export async function enrichFoldersWithSyncStatus(
  folders: FolderRecord[],
  bulk: typeof getFoldersSyncStatusBulk = getFoldersSyncStatusBulk,
): Promise<FolderRecord[]> {
  if (folders.length === 0) return folders;
  let statuses: Map<string, FolderSyncStatus>;
  try {
    statuses = await bulk(folders.map((f) => f.id));
  } catch {
    return folders;
  }
  return folders.map((folder) => {
    const status = statuses.get(String(folder.id));
    return status ? withSyncStatus(folder, status) : folder;
  });
}

export async function attachChatToFolderApi(folderId: Id, chatId: Id): Promise<FolderRecord | null> {
  const { data } = await apiClient.get<unknown>(`/api/v1/chat/folder/attach-chat/${seg(folderId)}/${seg(chatId)}`);
  return unwrapRecord<FolderRecord>(data);
}

export async function detachChatFromFolderApi(folderId: Id, chatId: Id): Promise<void> {
  await apiClient.get(`/api/v1/chat/folder/detach-chat/${seg(folderId)}/${seg(chatId)}`);
}
