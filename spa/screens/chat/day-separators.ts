/**
 * Where a chat's messages change day, the list shows the day: "Today", "Yesterday", else the date.
 * Days are local calendar days.
 */
import { blockTime, type Block } from '@/model/chat/chat-blocks';

export type DayLabel = { kind: 'today' } | { kind: 'yesterday' } | { kind: 'date'; at: number; withYear: boolean };

const localDay = (at: number) => {
  const d = new Date(at);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
};

/** The hashes of the blocks that begin a new day, each with its day's label. */
export function daySeparators(blocks: readonly Block[], now: Date): Map<string, DayLabel> {
  const today = new Date(now.getFullYear(), now.getMonth(), now.getDate()).getTime();
  const yesterday = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1).getTime();
  const marks = new Map<string, DayLabel>();
  let previous: number | null = null;
  for (const block of blocks) {
    const at = blockTime(block);
    if (!Number.isFinite(at)) continue;
    const day = localDay(at);
    if (day !== previous) {
      marks.set(
        block.message_hash,
        day === today ? { kind: 'today' } : day === yesterday ? { kind: 'yesterday' } : { kind: 'date', at, withYear: new Date(at).getFullYear() !== now.getFullYear() },
      );
    }
    previous = day;
  }
  return marks;
}
