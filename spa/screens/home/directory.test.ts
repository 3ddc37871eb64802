import { describe, expect, it } from 'vitest';
import type { ChatGroup, FolderRecord } from '@/api/chat-records';
import { groupChats } from '@/model/chat-list/chat-grouping';
import { directoryRows, type DirectoryRow } from './directory';

const NOW = new Date(2025, 5, 15, 12, 0);
const daysAgo = (days: number) => new Date(2025, 5, 15 - days, 10, 0).toISOString();
const folder = (id: string, sort_order: number): FolderRecord => ({ id, name: `Folder ${id}`, sort_order });

/** Rows as short labels: "# today", "> f1 (2)", "today:c1", "+ 70 more", "… 5 folders". */
function labels(rows: DirectoryRow[]): string[] {
  return rows.map((row) => {
    switch (row.kind) {
      case 'section':
        return `# ${row.section}`;
      case 'folder':
        return `> ${String(row.folder.id)} (${row.chatCount})`;
      case 'chat':
        return row.key;
      case 'more':
        return `+ ${row.hidden} more`;
      case 'all-folders':
        return `… ${row.folderCount} folders`;
    }
  });
}

describe('home list rows', () => {
  it('pinned first, then folders, then the date sections; a pinned chat in a folder is listed in both', () => {
    const research = folder('f1', 0);
    const chats: ChatGroup[] = [
      { id: 'today', name: 'a', updated_at: daysAgo(0) },
      { id: 'pinned-in-folder', name: 'b', updated_at: daysAgo(2), pinned: daysAgo(1), folder: research },
      { id: 'filed', name: 'c', updated_at: daysAgo(40), folder: research },
      { id: 'old', name: 'd', updated_at: daysAgo(40) },
    ];
    const rows = directoryRows(groupChats(chats, [research, folder('f2', 1)], '', NOW), { olderLimit: 50, searching: false });
    expect(labels(rows)).toEqual([
      '# pinned',
      'pinned:pinned-in-folder',
      '> f1 (2)',
      'folder:f1:pinned-in-folder',
      'folder:f1:filed',
      '> f2 (0)',
      '# today',
      'today:today',
      '# older',
      'older:old',
    ]);
    expect(new Set(rows.map((r) => r.key)).size).toBe(rows.length);
  });

  const older = Array.from({ length: 120 }, (_, i): ChatGroup => ({ id: `o${i}`, name: `old ${i}`, updated_at: daysAgo(40 + i) }));
  it.each([
    { name: 'the first page', olderLimit: 50, shown: 50, more: '+ 70 more' },
    { name: 'after one "Load more"', olderLimit: 100, shown: 100, more: '+ 20 more' },
    { name: 'past the end', olderLimit: 150, shown: 120, more: undefined },
  ])('the Older section pages by 50: $name', ({ olderLimit, shown, more }) => {
    const rows = labels(directoryRows(groupChats(older, [], '', NOW), { olderLimit, searching: false }));
    expect(rows.filter((r) => r.startsWith('older:'))).toHaveLength(shown);
    expect(rows.at(-1)).toBe(more ?? `older:o${shown - 1}`);
  });

  it('a few folders are previewed; a search lists every folder with a match and no empty one', () => {
    const folders = ['f1', 'f2', 'f3', 'f4', 'f5'].map((id, i) => folder(id, i));
    const chats: ChatGroup[] = [
      { id: 'x', name: 'match here', updated_at: daysAgo(0), folder: folders[4]! },
      { id: 'y', name: 'other', updated_at: daysAgo(0), folder: folders[0]! },
    ];
    const plain = labels(directoryRows(groupChats(chats, folders, '', NOW), { olderLimit: 50, searching: false }));
    expect(plain.filter((r) => r.startsWith('>') || r.startsWith('…'))).toEqual(['> f1 (1)', '> f2 (0)', '> f3 (0)', '… 5 folders']);

    const searched = labels(directoryRows(groupChats(chats, folders, 'MATCH', NOW), { olderLimit: 50, searching: true }));
    expect(searched).toEqual(['> f5 (1)', 'folder:f5:x']);
  });
});
