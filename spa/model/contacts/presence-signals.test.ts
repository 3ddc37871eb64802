import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { IDLE_AFTER_MS, startPresenceSignals } from './presence-signals';

function page() {
  const win = new EventTarget();
  const doc = Object.assign(new EventTarget(), { visibilityState: 'visible' as DocumentVisibilityState });
  const setVisible = (visible: boolean) => {
    doc.visibilityState = visible ? 'visible' : 'hidden';
    doc.dispatchEvent(new Event('visibilitychange'));
  };
  return { win, doc, setVisible };
}

let stop: (() => void) | null = null;
beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  stop?.();
  stop = null;
  vi.useRealTimers();
});

function start() {
  const p = page();
  const sent: string[] = [];
  stop = startPresenceSignals({ sendHeartbeat: async (s) => void sent.push(s), window: p.win, document: p.doc });
  return { ...p, sent };
}

describe('presence signals', () => {
  it('no heartbeat at start; hidden sends "away" once, shown again "online" once', () => {
    const { setVisible, win, sent } = start();
    expect(sent).toEqual([]);
    setVisible(false);
    win.dispatchEvent(new Event('pointermove'));
    setVisible(false);
    setVisible(true);
    win.dispatchEvent(new Event('keydown'));
    expect(sent).toEqual(['away', 'online']);
  });

  it('7 minutes without activity make the user away; activity brings them back', () => {
    const { win, sent } = start();
    vi.advanceTimersByTime(IDLE_AFTER_MS - 1);
    expect(sent).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(sent).toEqual(['away']);
    win.dispatchEvent(new Event('pointerdown'));
    expect(sent).toEqual(['away', 'online']);
  });

  it('activity keeps the user online, and stopping removes every timer and listener', () => {
    const { win, setVisible, sent } = start();
    for (let i = 0; i < 10; i += 1) {
      vi.advanceTimersByTime(60_000);
      win.dispatchEvent(new Event('scroll'));
    }
    expect(sent).toEqual([]);
    stop!();
    stop = null;
    setVisible(false);
    vi.advanceTimersByTime(IDLE_AFTER_MS * 2);
    expect(sent).toEqual([]);
  });
});
