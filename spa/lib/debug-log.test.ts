import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MemoryStorage } from '@/test/memory-storage';
import {
  clearDebugLogs,
  DEBUG_LOG_KEY,
  debugLog,
  debugLogStore,
  exportLogsAsText,
  forceDebugLog,
  loadDebugLogs,
} from './debug-log';

let storage: MemoryStorage;
beforeEach(() => {
  vi.useFakeTimers({ now: Date.UTC(2025, 0, 2, 3, 4, 5) });
  storage = new MemoryStorage();
  vi.stubGlobal('localStorage', storage);
  clearDebugLogs();
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const saved = () => JSON.parse(storage.getItem(DEBUG_LOG_KEY) ?? 'null') as unknown[] | null;

describe('debug log', () => {
  it('keeps the last 500 entries; only forceDebugLog records in this build', () => {
    debugLog('send', 'ignored');
    for (let i = 0; i < 505; i++) forceDebugLog('sse', `m${i}`);
    const { entries } = debugLogStore.getState();
    expect(entries).toHaveLength(500);
    expect(entries[0]!.message).toBe('m5');
    expect(entries[0]!.id).toMatch(/^\d+-[0-9a-z]+$/);
    expect(entries[0]!.level).toBe('info');
  });

  it('saves once, a second after the first change of a burst', () => {
    forceDebugLog('a', '1');
    vi.advanceTimersByTime(600);
    forceDebugLog('a', '2');
    vi.advanceTimersByTime(399);
    expect(saved()).toBeNull();
    vi.advanceTimersByTime(1);
    expect(saved()).toHaveLength(2);
  });

  it('a save keeps the entries saved before, even when they were never loaded', () => {
    storage.setItem(DEBUG_LOG_KEY, JSON.stringify([{ id: 'x', ts: 1, level: 'info', tag: 't', message: 'earlier run' }]));
    forceDebugLog('t', 'this run');
    vi.advanceTimersByTime(1000);
    expect((saved() as { message: string }[]).map((e) => e.message)).toEqual(['earlier run', 'this run']);
  });

  it('clear empties the list, cancels the pending save and removes the key', () => {
    forceDebugLog('a', '1');
    vi.advanceTimersByTime(1000);
    forceDebugLog('a', '2');
    clearDebugLogs();
    vi.advanceTimersByTime(5000);
    expect(saved()).toBeNull();
    expect(debugLogStore.getState().entries).toEqual([]);
  });

  it('loads saved entries back, merged with what was recorded since', () => {
    storage.setItem(DEBUG_LOG_KEY, JSON.stringify([{ id: 'x', ts: 1, level: 'info', tag: 't', message: 'old' }, 'junk']));
    forceDebugLog('t', 'new');
    expect(loadDebugLogs().map((e) => e.message)).toEqual(['old', 'new']);
    storage.setItem(DEBUG_LOG_KEY, '{broken');
    expect(loadDebugLogs().map((e) => e.message)).toEqual(['old', 'new']);
  });

  it('exports one line per entry, with indented data after it', () => {
    forceDebugLog('send', 'queued', { id: 7 }, 'warn');
    forceDebugLog('sse', 'open');
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    forceDebugLog('sse', 'cyclic', cyclic);
    expect(exportLogsAsText()).toBe(
      '[2025-01-02T03:04:05.000Z] [WARN] [send] queued\n  {\n  "id": 7\n}\n' +
        '[2025-01-02T03:04:05.000Z] [INFO] [sse] open\n' +
        '[2025-01-02T03:04:05.000Z] [INFO] [sse] cyclic\n  [object Object]\n',
    );
  });
});
