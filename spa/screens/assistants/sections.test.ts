import { describe, expect, it } from 'vitest';
import type { AssistantGroup } from '@/api/assistants';
import type { AssistantRecord } from '@/api/chat-records';
import { assistantSections } from './sections';

const groups: AssistantGroup[] = [
  { id: 'g1', name: 'Writing', sort_order: 0 },
  { id: 'g2', name: 'Drills', sort_order: 1 },
];
const assistants: AssistantRecord[] = [
  { id: 1, name: 'Echo', folder_id: null },
  { id: 2, name: 'Markdown', folder_id: 'g1' },
  { id: 3, name: 'Broken', folder_id: 'g2' },
  { id: 4, name: 'Orphan', folder_id: 'gone' },
  { id: 5, name: 'Thinker', folder_id: 'g1' },
];

const names = (list: AssistantRecord[]) => list.map((a) => a.name);
const shape = (search: string) => {
  const sections = assistantSections(assistants, groups, search);
  return { groups: sections.groups.map((s) => [s.group.name, names(s.assistants)]), ungrouped: names(sections.ungrouped) };
};

describe('assistant sections', () => {
  it.each([
    ['no search: every group in order, then the rest (a lost group counts as none)', '', {
      groups: [['Writing', ['Markdown', 'Thinker']], ['Drills', ['Broken']]],
      ungrouped: ['Echo', 'Orphan'],
    }],
    ['a search matches names ignoring case, and hides groups without a match', '  mArK ', { groups: [['Writing', ['Markdown']]], ungrouped: [] }],
    ['a search with no match anywhere', 'zebra', { groups: [], ungrouped: [] }],
  ])('%s', (_, search, expected) => {
    expect(shape(search)).toEqual(expected);
  });

  it('without a search an empty group still shows', () => {
    const sections = assistantSections([], groups, '');
    expect(sections.groups.map((s) => s.assistants.length)).toEqual([0, 0]);
  });
});
