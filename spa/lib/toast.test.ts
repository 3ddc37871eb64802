import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { addToast, removeToast, toast, toastStore, type Toast } from './toast';

const item = (id: string, message = id): Toast => ({ id, kind: 'info', message, duration: 4000 });
const ids = (list: Toast[]) => list.map((t) => t.id);

describe('toast queue', () => {
  it('keeps five visible and queues the rest in order; closing moves the first waiting one up', () => {
    let state = { visible: [] as Toast[], queued: [] as Toast[] };
    for (const id of ['a', 'b', 'c', 'd', 'e', 'f', 'g']) state = addToast(state, item(id));
    expect(ids(state.visible)).toEqual(['a', 'b', 'c', 'd', 'e']);
    expect(ids(state.queued)).toEqual(['f', 'g']);
    state = removeToast(state, 'c');
    expect(ids(state.visible)).toEqual(['a', 'b', 'd', 'e', 'f']);
    expect(ids(state.queued)).toEqual(['g']);
  });

  it('an id already shown or waiting is replaced in place', () => {
    let state = { visible: [] as Toast[], queued: [] as Toast[] };
    for (const id of ['a', 'b', 'c', 'd', 'e', 'f']) state = addToast(state, item(id));
    state = addToast(state, item('b', 'B2'));
    state = addToast(state, item('f', 'F2'));
    expect(state.visible.map((t) => t.message)).toEqual(['a', 'B2', 'c', 'd', 'e']);
    expect(state.queued.map((t) => t.message)).toEqual(['F2']);
  });
});

describe('toast', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    toastStore.setState({ visible: [], queued: [] }, true);
  });
  afterEach(() => vi.useRealTimers());

  const visible = () => toastStore.getState().visible.map((t) => t.message);

  it('six errors in quick succession: five visible, the sixth shows when the first closes', () => {
    for (let i = 1; i <= 6; i++) {
      toast.error(`e${i}`);
      vi.advanceTimersByTime(100);
    }
    expect(visible()).toEqual(['e1', 'e2', 'e3', 'e4', 'e5']);
    vi.advanceTimersByTime(6000 - 600); // e1 has now been up 6000 ms
    expect(visible()).toEqual(['e2', 'e3', 'e4', 'e5', 'e6']);
    // e6 gets its full time from when it became visible.
    vi.advanceTimersByTime(5999);
    expect(visible()).toContain('e6');
    vi.advanceTimersByTime(1);
    expect(visible()).toEqual([]);
  });

  it.each([
    ['success', 4000],
    ['info', 4000],
    ['warning', 5000],
    ['error', 6000],
  ] as const)('%s stays %i ms by default', (kind, ms) => {
    toast[kind]('hello', 'details');
    expect(toastStore.getState().visible[0]).toMatchObject({ kind, message: 'hello', description: 'details' });
    vi.advanceTimersByTime(ms - 1);
    expect(visible()).toEqual(['hello']);
    vi.advanceTimersByTime(1);
    expect(visible()).toEqual([]);
  });

  it('replacing a shown notice restarts its time; dismiss closes at once; ids are generated per notice', () => {
    const first = toast.info('one');
    const second = toast.info('two');
    expect(first).toMatch(/^toast-\d+-\d+$/);
    expect(second).not.toBe(first);
    toast.info('saving', undefined, { id: 'save' });
    vi.advanceTimersByTime(3000);
    toast.success('saved', undefined, { id: 'save' });
    vi.advanceTimersByTime(3000);
    expect(visible()).toEqual(['saved']);
    toast.dismiss('save');
    expect(visible()).toEqual([]);
  });

  it('a duration of 0 keeps the notice until dismissed', () => {
    const id = toast.warning('sticky', undefined, { duration: 0 });
    vi.advanceTimersByTime(60_000);
    expect(visible()).toEqual(['sticky']);
    toast.dismiss(id);
    expect(visible()).toEqual([]);
  });
});
