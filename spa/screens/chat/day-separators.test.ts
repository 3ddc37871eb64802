import { describe, expect, it } from 'vitest';
import type { Block } from '@/model/chat/chat-blocks';
import { daySeparators } from './day-separators';

const NOW = new Date(2025, 5, 15, 10, 0);
const block = (hash: string, at: Date): Block => ({
  message_hash: hash,
  question: { id: hash, role: 'user', message_hash: hash, created_at: at.toISOString() },
  answers: [],
});

describe('day separators', () => {
  it('mark the first block of each local day: a date, "Yesterday", "Today"; another year names its year', () => {
    const marks = daySeparators(
      [
        block('last-year', new Date(2024, 11, 31, 23, 59)),
        block('june-2', new Date(2025, 5, 2, 9)),
        block('june-2-later', new Date(2025, 5, 2, 23, 59)),
        block('yesterday', new Date(2025, 5, 14, 0, 0)),
        block('today', new Date(2025, 5, 15, 0, 0)),
        block('today-later', new Date(2025, 5, 15, 9)),
      ],
      NOW,
    );
    expect([...marks.keys()]).toEqual(['last-year', 'june-2', 'yesterday', 'today']);
    expect(marks.get('last-year')).toMatchObject({ kind: 'date', withYear: true });
    expect(marks.get('june-2')).toMatchObject({ kind: 'date', withYear: false });
    expect(marks.get('yesterday')).toEqual({ kind: 'yesterday' });
    expect(marks.get('today')).toEqual({ kind: 'today' });
  });

  it('a block without a time neither gets a mark nor breaks the day', () => {
    const timeless: Block = { message_hash: 'x', question: { id: 'placeholder-x' }, answers: [] };
    const marks = daySeparators([block('a', new Date(2025, 5, 15, 8)), timeless, block('b', new Date(2025, 5, 15, 9))], NOW);
    expect([...marks.keys()]).toEqual(['a']);
  });
});
