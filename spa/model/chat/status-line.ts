/**
 * The status line under an answer that is being produced ("Thinking…", "Searching the web…"):
 * entries per network response from the stream's `ai_status_update` events, plus the last one
 * broadcast per stream for answers without their own.
 */
import { useStore } from 'zustand';
import { createStore, type StoreApi } from 'zustand/vanilla';
import { idText, isObject, type MessageType } from '@/api/chat-records';

export interface StatusEntry {
  status_type: string;
  description: string;
  duration_seconds: number | null;
  timestamp: string | null;
  metadata: unknown;
}

export interface StatusLineState {
  byResponse: Record<string, StatusEntry>;
  /** The last entry of each stream (message hash). */
  byStream: Record<string, StatusEntry>;
}

function firstText(record: Record<string, unknown>, keys: readonly string[]): string {
  for (const key of keys) {
    const v = record[key];
    if (typeof v === 'string' && v.trim() !== '') return v;
  }
  for (const v of Object.values(record)) if (typeof v === 'string' && v.trim() !== '') return v;
  return '';
}

/** The kind of a status: from a text, a number or boolean, or an object's naming fields. */
export function statusTypeOf(value: unknown): string {
  if (typeof value === 'string') return value.trim() === '' || value.includes('[object Object]') ? 'thinking' : value;
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  if (isObject(value)) return firstText(value, ['sys_name', 'name', 'type', 'status', 'code']) || 'thinking';
  return 'thinking';
}

export function statusDescriptionOf(value: unknown): string {
  if (typeof value === 'string') return value;
  if (isObject(value)) return firstText(value, ['description', 'text', 'message', 'body', 'en', 'ru', 'uk']);
  return '';
}

export function readStatusEntry(raw: Record<string, unknown>): StatusEntry {
  const duration = Number(raw.duration_seconds);
  return {
    status_type: statusTypeOf(raw.status_type),
    description: statusDescriptionOf(raw.description),
    duration_seconds: raw.duration_seconds === undefined || !Number.isFinite(duration) ? null : duration,
    timestamp: typeof raw.timestamp === 'string' ? raw.timestamp : null,
    metadata: raw.metadata ?? null,
  };
}

/** "thought for 12.5s" and the like carry nothing to read: the message type says more. */
const THOUGHT_FOR = /^\s*thought\s+for\s+[\d.,]+\s*s\s*$/i;

export type StatusLineKey =
  | { key: 'working' }
  | { key: 'text'; text: string }
  | { key: 'generating_image' | 'editing_image' | 'analyzing_image' | 'analyzing_file' | 'thinking' };

/** What the line says for an entry, given the message type of the send. */
export function statusLineFor(entry: StatusEntry, messageType: MessageType | number | null): StatusLineKey {
  if (entry.status_type === 'complete') return { key: 'working' };
  if (entry.description.trim() !== '' && !THOUGHT_FOR.test(entry.description)) return { key: 'text', text: entry.description };
  switch (messageType) {
    case 'text_to_image':
    case 2:
      return { key: 'generating_image' };
    case 'image_to_image':
    case 4:
      return { key: 'editing_image' };
    case 'image_to_text':
    case 3:
      return { key: 'analyzing_image' };
    case 'file_to_text':
    case 6:
      return { key: 'analyzing_file' };
    default:
      return { key: 'thinking' };
  }
}

export function createStatusLines() {
  const store = createStore<StatusLineState>(() => ({ byResponse: {}, byStream: {} }));
  return {
    store,
    /** Each send and regeneration starts with no lines. */
    reset(): void {
      store.setState({ byResponse: {}, byStream: {} });
    },
    apply(streamHash: string, raw: Record<string, unknown>): void {
      const entry = readStatusEntry(raw);
      const id = idText(raw.network_response_id);
      const { byResponse, byStream } = store.getState();
      const nextResponses = { ...byResponse };
      if (id !== null) {
        if (entry.status_type === 'complete') delete nextResponses[id];
        else nextResponses[id] = entry;
      }
      store.setState({ byResponse: nextResponses, byStream: { ...byStream, [streamHash]: entry } });
    },
    clear(networkResponseId: string): void {
      const { byResponse } = store.getState();
      if (!(networkResponseId in byResponse)) return;
      const next = { ...byResponse };
      delete next[networkResponseId];
      store.setState({ byResponse: next });
    },
    entryFor(networkResponseId: unknown, streamHash: string): StatusEntry | null {
      const { byResponse, byStream } = store.getState();
      const id = idText(networkResponseId);
      return (id !== null ? byResponse[id] : undefined) ?? byStream[streamHash] ?? null;
    },
  };
}

export type StatusLines = ReturnType<typeof createStatusLines>;
export const AiStatusModel: StatusLines = createStatusLines();

export function useStatusEntry(networkResponseId: unknown, streamHash: string, lines: StatusLines = AiStatusModel): StatusEntry | null {
  return useStore(lines.store as StoreApi<StatusLineState>, () => lines.entryFor(networkResponseId, streamHash));
}
