/**
 * The sectioned home list: search, date sections by local day, folder groups and pinned chats.
 * Pure functions over the chat list; `createGroupingMemo` keeps the last result for repeated
 * renders of the same list.
 */
import { idText, parseTime, type ChatGroup, type FolderRecord } from '@/api/chat-records';

export const DATE_SECTIONS = ['today', 'yesterday', 'this_week', 'this_month', 'older'] as const;
export type DateSection = (typeof DATE_SECTIONS)[number];

export interface FolderGroup {
  folder: FolderRecord;
  chats: ChatGroup[];
}

export interface GroupedChats {
  pinned: ChatGroup[];
  sections: Record<DateSection, ChatGroup[]>;
  folders: FolderGroup[];
}

/** Every whitespace-separated term of the search must occur in the name, ignoring letter case. */
export function searchTerms(search: string): string[] {
  return search.trim().toLowerCase().split(/\s+/).filter(Boolean);
}

// Chats are replaced, never changed in place, so what is derived from one chat object holds for
// as long as it lives: every keystroke of a search over thousands of chats reuses it.
const lowerNames = new WeakMap<ChatGroup, string>();
const activityTimes = new WeakMap<ChatGroup, number | null>();

function lowerNameOf(chat: ChatGroup): string {
  let name = lowerNames.get(chat);
  if (name === undefined) lowerNames.set(chat, (name = (typeof chat.name === 'string' ? chat.name : '').toLowerCase()));
  return name;
}

function activityOf(chat: ChatGroup): number | null {
  let at = activityTimes.get(chat);
  if (at === undefined) activityTimes.set(chat, (at = parseTime(chat.updated_at)));
  return at;
}

export function matchesSearch(chat: ChatGroup, terms: readonly string[]): boolean {
  if (terms.length === 0) return true;
  const name = lowerNameOf(chat);
  return terms.every((term) => name.includes(term));
}

export function filterChats(chats: readonly ChatGroup[], search: string): ChatGroup[] {
  const terms = searchTerms(search);
  return terms.length === 0 ? [...chats] : chats.filter((chat) => matchesSearch(chat, terms));
}

/** Local midnights: today, yesterday, 7 and 30 days before today. Calendar days, so DST is no issue. */
export function dayBoundaries(now: Date): { today: number; yesterday: number; week: number; month: number } {
  const at = (daysBack: number) => new Date(now.getFullYear(), now.getMonth(), now.getDate() - daysBack).getTime();
  return { today: at(0), yesterday: at(1), week: at(7), month: at(30) };
}

export function dateSectionOf(updatedAt: unknown, bounds: ReturnType<typeof dayBoundaries>): DateSection {
  return sectionOfTime(parseTime(updatedAt), bounds);
}

function sectionOfTime(t: number | null, bounds: ReturnType<typeof dayBoundaries>): DateSection {
  if (t === null) return 'older';
  if (t >= bounds.today) return 'today';
  if (t >= bounds.yesterday) return 'yesterday';
  if (t >= bounds.week) return 'this_week';
  if (t >= bounds.month) return 'this_month';
  return 'older';
}

function folderIdOf(chat: ChatGroup): string | null {
  return chat.folder ? idText(chat.folder.id) : null;
}

function sortOrder(folder: FolderRecord): number {
  return typeof folder.sort_order === 'number' && Number.isFinite(folder.sort_order) ? folder.sort_order : Number.MAX_SAFE_INTEGER;
}

export function groupChats(
  chats: readonly ChatGroup[],
  catalogue: readonly FolderRecord[],
  search: string,
  now: Date,
): GroupedChats {
  const bounds = dayBoundaries(now);
  const sections: Record<DateSection, ChatGroup[]> = { today: [], yesterday: [], this_week: [], this_month: [], older: [] };
  const pinned: ChatGroup[] = [];
  const byFolder = new Map<string, ChatGroup[]>();
  const folderSeenInChats = new Map<string, FolderRecord>();

  for (const chat of filterChats(chats, search)) {
    const folderId = folderIdOf(chat);
    if (folderId !== null) {
      let list = byFolder.get(folderId);
      if (!list) byFolder.set(folderId, (list = []));
      list.push(chat);
      if (!folderSeenInChats.has(folderId)) folderSeenInChats.set(folderId, chat.folder!);
    }
    if (chat.pinned) pinned.push(chat);
    else if (folderId === null) sections[sectionOfTime(activityOf(chat), bounds)].push(chat);
  }

  const pinTime = (chat: ChatGroup) => parseTime(chat.pinned) ?? 0;
  pinned.sort((a, b) => Number(b.is_master_chat === true) - Number(a.is_master_chat === true) || pinTime(b) - pinTime(a));

  const folders: FolderGroup[] = [];
  const listed = new Set<string>();
  for (const folder of [...catalogue].sort((a, b) => sortOrder(a) - sortOrder(b))) {
    const id = idText(folder.id);
    if (id === null || listed.has(id)) continue;
    listed.add(id);
    folders.push({ folder, chats: byFolder.get(id) ?? [] });
  }
  const latest = (list: ChatGroup[]) => Math.max(...list.map((c) => parseTime(c.updated_at) ?? 0));
  const unknown = [...folderSeenInChats]
    .filter(([id]) => !listed.has(id))
    .map(([id, folder]) => ({ folder, chats: byFolder.get(id)!, at: latest(byFolder.get(id)!) }))
    .sort((a, b) => b.at - a.at);
  for (const { folder, chats: list } of unknown) folders.push({ folder, chats: list });

  return { pinned, sections, folders };
}

export function isEmptyGrouping(grouped: GroupedChats): boolean {
  return (
    grouped.pinned.length === 0 &&
    DATE_SECTIONS.every((s) => grouped.sections[s].length === 0) &&
    grouped.folders.every((f) => f.chats.length === 0)
  );
}

/**
 * Remembers the last grouping. It is reused only for the very same chat list, folder catalogue,
 * search and local day: the store replaces the list on every change (a rename, a new unread count),
 * so identity says more than any fingerprint of chosen fields could.
 */
export function createGroupingMemo() {
  let last: { chats: readonly ChatGroup[]; catalogue: readonly FolderRecord[]; search: string; day: number; result: GroupedChats } | null =
    null;
  return (chats: readonly ChatGroup[], catalogue: readonly FolderRecord[], search: string, now: Date): GroupedChats => {
    const day = dayBoundaries(now).today;
    if (last && last.chats === chats && last.catalogue === catalogue && last.search === search && last.day === day) return last.result;
    const result = groupChats(chats, catalogue, search, now);
    last = { chats, catalogue, search, day, result };
    return result;
  };
}

/** The Older section shows this many chats, and "Load more" as many more each time. */
export const OLDER_PAGE_SIZE = 50;
export const SEARCH_DEBOUNCE_MS = 300;
