import { createStore } from 'zustand/vanilla';
import { readItem, removeItem, writeItem } from './storage';

/**
 * The client's own debug log, shown on the "Debug Logs" screen. Only `forceDebugLog` records in
 * this build; `debugLog`, `debugWarn` and `debugError` stay in the code paths (send, sse) so that a
 * build with verbose logging only has to flip `VERBOSE_DEBUG_LOG`.
 */

export type DebugLogLevel = 'info' | 'warn' | 'error' | (string & {});

export interface DebugLogEntry {
  id: string;
  ts: number;
  level: DebugLogLevel;
  tag: string;
  message: string;
  /** The given value as indented JSON. */
  data?: string;
}

export const DEBUG_LOG_KEY = '@quorble:debug:logs';
export const DEBUG_LOG_LIMIT = 500;
export const DEBUG_LOG_SAVE_DELAY_MS = 1000;
const VERBOSE_DEBUG_LOG = false;

export const debugLogStore = createStore<{ entries: DebugLogEntry[] }>(() => ({ entries: [] }));

let pendingSave: ReturnType<typeof setTimeout> | null = null;

// One save per burst, a second after its first change. The saved entries are merged in first: until
// the Debug Logs screen loads them, memory holds only this run's entries, and writing those alone
// would erase every earlier run's log.
function scheduleSave() {
  if (pendingSave !== null) return;
  pendingSave = setTimeout(() => {
    pendingSave = null;
    writeItem(DEBUG_LOG_KEY, JSON.stringify(loadDebugLogs()));
  }, DEBUG_LOG_SAVE_DELAY_MS);
}

function describe(data: unknown): string {
  try {
    return JSON.stringify(data, null, 2) ?? String(data);
  } catch {
    // Cycles and BigInt: still record something readable.
    return String(data);
  }
}

export function forceDebugLog(tag: string, message: string, data?: unknown, level: DebugLogLevel = 'info'): void {
  const ts = Date.now();
  const entry: DebugLogEntry = { id: `${ts}-${Math.random().toString(36).slice(2, 8)}`, ts, level, tag, message };
  if (data !== undefined) entry.data = describe(data);
  const entries = [...debugLogStore.getState().entries, entry].slice(-DEBUG_LOG_LIMIT);
  debugLogStore.setState({ entries });
  scheduleSave();
}

export function debugLog(tag: string, message: string, data?: unknown): void {
  if (VERBOSE_DEBUG_LOG) forceDebugLog(tag, message, data);
}

export function debugWarn(tag: string, message: string, data?: unknown): void {
  if (VERBOSE_DEBUG_LOG) forceDebugLog(tag, message, data, 'warn');
}

export function debugError(tag: string, message: string, data?: unknown): void {
  if (VERBOSE_DEBUG_LOG) forceDebugLog(tag, message, data, 'error');
}

function isEntry(value: unknown): value is DebugLogEntry {
  const e = value as DebugLogEntry;
  return typeof e === 'object' && e !== null && typeof e.id === 'string' && typeof e.ts === 'number' &&
    typeof e.tag === 'string' && typeof e.message === 'string';
}

/** Reads the saved entries back, keeping those recorded since start-up that are not saved yet. */
export function loadDebugLogs(): DebugLogEntry[] {
  let saved: DebugLogEntry[] = [];
  try {
    const parsed: unknown = JSON.parse(readItem(DEBUG_LOG_KEY) ?? '[]');
    if (Array.isArray(parsed)) saved = parsed.filter(isEntry);
  } catch {
    // Unreadable: start from the entries in memory.
  }
  const known = new Set(saved.map((e) => e.id));
  const entries = [...saved, ...debugLogStore.getState().entries.filter((e) => !known.has(e.id))]
    .sort((a, b) => a.ts - b.ts)
    .slice(-DEBUG_LOG_LIMIT);
  debugLogStore.setState({ entries });
  return entries;
}

export function clearDebugLogs(): void {
  if (pendingSave !== null) clearTimeout(pendingSave);
  pendingSave = null;
  debugLogStore.setState({ entries: [] });
  removeItem(DEBUG_LOG_KEY);
}

export function exportLogsAsText(entries: readonly DebugLogEntry[] = debugLogStore.getState().entries): string {
  return entries
    .map((e) => {
      const line = `[${new Date(e.ts).toISOString()}] [${e.level.toUpperCase()}] [${e.tag}] ${e.message}\n`;
      return e.data === undefined ? line : `${line}  ${e.data}\n`;
    })
    .join('');
}
