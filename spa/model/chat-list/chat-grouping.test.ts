import { describe, expect, it } from 'vitest';
import type { ChatGroup, FolderRecord } from '@/api/chat-records';
import { createGroupingMemo, groupChats, isEmptyGrouping, type DateSection } from './chat-grouping';

// Half a minute after local midnight of 15 June: near the boundaries, where mistakes show.
const NOW = new Date(2025, 5, 15, 0, 0, 30);
const at = (y: number, m: number, d: number, h = 0, min = 0) => new Date(y, m, d, h, min).toISOString();

let seq = 0;
function chat(fields: Partial<ChatGroup> = {}): ChatGroup {
  seq += 1;
  return { id: `c${seq}`, name: `Chat ${seq}`, updated_at: at(2025, 5, 15, 0, 0), pinned: null, folder: null, ...fields };
}
const names = (list: ChatGroup[]) => list.map((c) => c.name);

describe('date sections by local day', () => {
  it.each<[string, string, DateSection]>([
    ['today at midnight', at(2025, 5, 15, 0, 0), 'today'],
    ['yesterday at 23:59', at(2025, 5, 14, 23, 59), 'yesterday'],
    ['yesterday at 00:00', at(2025, 5, 14, 0, 0), 'yesterday'],
    ['two days ago', at(2025, 5, 13, 12, 0), 'this_week'],
    ['7 days ago at 00:00', at(2025, 5, 8, 0, 0), 'this_week'],
    ['8 days ago at 23:59', at(2025, 5, 7, 23, 59), 'this_month'],
    ['30 days ago at 00:00', at(2025, 4, 16, 0, 0), 'this_month'],
    ['30 days and one minute ago', new Date(NOW.getTime() - 30 * 86_400_000 - 60_000).toISOString(), 'older'],
    ['an unparsable time', 'not a time', 'older'],
  ])('%s goes to %s', (_, updated_at, section) => {
    const grouped = groupChats([chat({ name: 'x', updated_at })], [], '', NOW);
    expect(grouped.sections[section].map((c) => c.name)).toEqual(['x']);
  });

  it('date sections keep list order', () => {
    const list = [chat({ name: 'b', updated_at: at(2025, 5, 15, 0, 0) }), chat({ name: 'a', updated_at: at(2025, 5, 15, 0, 0) })];
    expect(names(groupChats(list, [], '', NOW).sections.today)).toEqual(['b', 'a']);
  });
});

describe('folders and pins', () => {
  const research: FolderRecord = { id: 'f-research', name: 'Research', sort_order: 2 };
  const empty: FolderRecord = { id: 'f-empty', name: 'Empty', sort_order: 1 };

  it('a pinned chat inside a folder is listed under Pinned and under its folder; an unpinned one only under its folder', () => {
    const list = [
      chat({ name: 'pinned in folder', folder: research, pinned: at(2025, 5, 1) }),
      chat({ name: 'in folder', folder: research }),
      chat({ name: 'loose' }),
    ];
    const grouped = groupChats(list, [research], '', NOW);
    expect(names(grouped.pinned)).toEqual(['pinned in folder']);
    expect(grouped.folders.map((g) => [g.folder.name, names(g.chats)])).toEqual([['Research', ['pinned in folder', 'in folder']]]);
    expect(names(grouped.sections.today)).toEqual(['loose']);
  });

  it('catalogue folders come first by sort_order, empty ones too; folders known only from chats follow, newest first', () => {
    const oldStray: FolderRecord = { id: 'f-old', name: 'Old stray' };
    const newStray: FolderRecord = { id: 'f-new', name: 'New stray' };
    const list = [
      chat({ folder: oldStray, updated_at: at(2025, 3, 1) }),
      chat({ folder: newStray, updated_at: at(2025, 5, 10) }),
      chat({ folder: research }),
    ];
    const grouped = groupChats(list, [research, empty], '', NOW);
    expect(grouped.folders.map((g) => [g.folder.name, g.chats.length])).toEqual([
      ['Empty', 0],
      ['Research', 1],
      ['New stray', 1],
      ['Old stray', 1],
    ]);
  });

  it('pinned: master chats first, then the most recent pin', () => {
    const list = [
      chat({ name: 'early pin', pinned: at(2025, 5, 1) }),
      chat({ name: 'master, older pin', pinned: at(2025, 4, 1), is_master_chat: true }),
      chat({ name: 'late pin', pinned: at(2025, 5, 10) }),
    ];
    expect(names(groupChats(list, [], '', NOW).pinned)).toEqual(['master, older pin', 'late pin', 'early pin']);
  });
});

describe('search', () => {
  const list = [chat({ name: 'Quarterly Budget review' }), chat({ name: 'Budget' }), chat({ name: 'Review notes' }), chat({ name: null })];

  it.each([
    ['both words in any order and case', 'REVIEW budget', ['Quarterly Budget review']],
    ['one word', 'budget', ['Quarterly Budget review', 'Budget']],
    ['surrounding and repeated white space', '  notes   review ', ['Review notes']],
    ['blank keeps all', '   ', ['Quarterly Budget review', 'Budget', 'Review notes', null]],
  ])('%s', (_, search, expected) => {
    expect(names(groupChats(list, [], search, NOW).sections.today)).toEqual(expected);
  });

  it('nothing matching anywhere counts as empty, though catalogue folders are still listed', () => {
    const grouped = groupChats(list, [{ id: 'f', name: 'F' }], 'zzz', NOW);
    expect(grouped.folders).toHaveLength(1);
    expect(isEmptyGrouping(grouped)).toBe(true);
  });
});

describe('memo', () => {
  it('reuses the result for the same list, and regroups a renamed chat or a new unread count', () => {
    const memo = createGroupingMemo();
    const none: FolderRecord[] = [];
    const first = [chat({ id: 'a', name: 'Alpha', unread_count: 0 })];
    const grouped = memo(first, none, '', NOW);
    expect(memo(first, none, '', NOW)).toBe(grouped);
    const renamed = [{ ...first[0]!, name: 'Beta' }];
    expect(memo(renamed, [], '', NOW).sections.today[0]!.name).toBe('Beta');
    const unread = [{ ...renamed[0]!, unread_count: 3 }];
    expect(memo(unread, [], '', NOW).sections.today[0]!.unread_count).toBe(3);
  });

  it('regroups when the local day changes', () => {
    const memo = createGroupingMemo();
    const list = [chat({ name: 'x', updated_at: at(2025, 5, 15, 0, 0) })];
    expect(names(memo(list, [], '', NOW).sections.today)).toEqual(['x']);
    expect(names(memo(list, [], '', new Date(2025, 5, 16, 9)).sections.yesterday)).toEqual(['x']);
  });
});
