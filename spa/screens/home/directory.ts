/**
 * The home list as the rows of one virtualised list: section and folder headings, chats, and the
 * "Load more" row of the Older section. Pure, so the order and the paging can be checked alone.
 */
import { idText, type ChatGroup, type FolderRecord } from '@/api/chat-records';
import { DATE_SECTIONS, OLDER_PAGE_SIZE, type DateSection, type GroupedChats } from '@/model/chat-list/chat-grouping';
import { WEB_FOLDER_PREVIEW_LIMIT } from '@/lib/web-shell-panels';

export type SectionName = 'pinned' | DateSection;

export type DirectoryRow =
  | { kind: 'section'; key: string; section: SectionName }
  | { kind: 'folder'; key: string; folder: FolderRecord; chatCount: number }
  | { kind: 'chat'; key: string; chat: ChatGroup; chatId: string }
  | { kind: 'more'; key: string; hidden: number }
  | { kind: 'all-folders'; key: string; folderCount: number };

export interface DirectoryOptions {
  /** How many chats of the Older section are shown. */
  olderLimit: number;
  /** A search is applied: folders without a matching chat are left out, and every folder is listed. */
  searching: boolean;
}

/** The chat's identifier as text; the list drops chats without one. */
export function chatIdOf(chat: ChatGroup): string | null {
  return idText(chat.id) ?? idText(chat.uuid);
}

function chatRows(chats: readonly ChatGroup[], group: string): DirectoryRow[] {
  const rows: DirectoryRow[] = [];
  for (const chat of chats) {
    const chatId = chatIdOf(chat);
    // A pinned chat in a folder is listed twice, so a row's key names its group too.
    if (chatId !== null) rows.push({ kind: 'chat', key: `${group}:${chatId}`, chat, chatId });
  }
  return rows;
}

/**
 * Pinned first, then the folders (a few of them without a search, with a way to all of them),
 * then the date sections; the Older section stops after `olderLimit` chats with a "Load more" row.
 */
export function directoryRows(grouped: GroupedChats, { olderLimit, searching }: DirectoryOptions): DirectoryRow[] {
  const rows: DirectoryRow[] = [];
  if (grouped.pinned.length > 0) {
    rows.push({ kind: 'section', key: 'section:pinned', section: 'pinned' });
    rows.push(...chatRows(grouped.pinned, 'pinned'));
  }

  const folders = searching ? grouped.folders.filter((group) => group.chats.length > 0) : grouped.folders;
  const previewed = searching ? folders : folders.slice(0, WEB_FOLDER_PREVIEW_LIMIT);
  for (const { folder, chats } of previewed) {
    const folderId = idText(folder.id) ?? '';
    rows.push({ kind: 'folder', key: `folder:${folderId}`, folder, chatCount: chats.length });
    rows.push(...chatRows(chats, `folder:${folderId}`));
  }
  if (previewed.length < folders.length) rows.push({ kind: 'all-folders', key: 'all-folders', folderCount: folders.length });

  for (const section of DATE_SECTIONS) {
    const chats = grouped.sections[section];
    if (chats.length === 0) continue;
    rows.push({ kind: 'section', key: `section:${section}`, section });
    if (section !== 'older') {
      rows.push(...chatRows(chats, section));
      continue;
    }
    rows.push(...chatRows(chats.slice(0, olderLimit), section));
    if (chats.length > olderLimit) rows.push({ kind: 'more', key: 'more', hidden: chats.length - olderLimit });
  }
  return rows;
}

/** The next limit of the Older section after "Load more". */
export function nextOlderLimit(limit: number): number {
  return limit + OLDER_PAGE_SIZE;
}
