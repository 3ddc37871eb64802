/**
 * Messages that could not reach the service, kept in Web Storage until they can. An item holds
 * everything its send needs (the request body with its client message id, the files shown with
 * it), so sending it later never reads the composer. An item leaves the queue only when the
 * service has accepted it; the client message id lets the service recognise a message it already
 * stored (a send that timed out after the service stored it).
 */
import type { SendBody } from '@/api/send';
import { readItem, writeItem } from '@/lib/storage';
import { SEND_QUEUE_KEY } from '@/lib/user-data';

export const DRAIN_INTERVAL_MS = 5000;

export interface QueueItem {
  id: string;
  chatGroupId: string;
  text: string;
  voiceId?: string | undefined;
  queuedAt: string;
  /** The request as it was first sent; its `client_message_id` is this item's id. */
  body: Omit<SendBody, 'supports_local_llm'>;
  /** The attached files as shown in the waiting message. */
  files?: Array<Record<string, unknown>> | undefined;
}

/** "q-" + milliseconds since the epoch + "-" + 5 random base-36 characters. */
export function newQueueId(now: number = Date.now(), random: () => number = Math.random): string {
  let tail = '';
  while (tail.length < 5) tail += Math.floor(random() * 36).toString(36);
  return `q-${now}-${tail}`;
}

function isItem(value: unknown): value is QueueItem {
  const v = value as Partial<QueueItem> | null;
  return (
    typeof v === 'object' && v !== null &&
    typeof v.id === 'string' && typeof v.chatGroupId === 'string' && typeof v.text === 'string' &&
    typeof v.queuedAt === 'string' && typeof v.body === 'object' && v.body !== null
  );
}

export interface SendQueueDeps {
  read?: (key: string) => string | null;
  write?: (key: string, value: string) => void;
  setInterval?: (fn: () => void, ms: number) => unknown;
  clearInterval?: (handle: unknown) => void;
  /** Where the browser's "online" event comes from. */
  onlineTarget?: Pick<EventTarget, 'addEventListener'> | null;
}

export function createSendQueue(deps: SendQueueDeps = {}) {
  const read = deps.read ?? readItem;
  const write = deps.write ?? ((key: string, value: string) => void writeItem(key, value));
  const every = deps.setInterval ?? ((fn: () => void, ms: number) => setInterval(fn, ms));
  const stopEvery = deps.clearInterval ?? ((h: unknown) => clearInterval(h as ReturnType<typeof setInterval>));
  let items: QueueItem[] | null = null;
  let timer: unknown = null;
  let drain: (() => void) | null = null;

  function persist() {
    try {
      write(SEND_QUEUE_KEY, JSON.stringify(items ?? []));
    } catch {
      // The queue still works for this page; only a reload would lose it.
    }
  }

  function runDrain() {
    if (drain && queue.loadQueue().length > 0) drain();
  }

  function syncTimer() {
    const any = (items?.length ?? 0) > 0;
    if (any && timer === null) timer = every(runDrain, DRAIN_INTERVAL_MS);
    if (!any && timer !== null) {
      stopEvery(timer);
      timer = null;
    }
  }

  const target = deps.onlineTarget === undefined ? (typeof window === 'undefined' ? null : window) : deps.onlineTarget;
  target?.addEventListener('online', runDrain);

  const queue = {
    /** The items, read from storage once per page. */
    loadQueue(): readonly QueueItem[] {
      if (items === null) {
        let parsed: unknown = [];
        try {
          parsed = JSON.parse(read(SEND_QUEUE_KEY) ?? '[]');
        } catch {
          parsed = [];
        }
        items = Array.isArray(parsed) ? parsed.filter(isItem) : [];
        syncTimer();
      }
      return items;
    },
    enqueue(item: Omit<QueueItem, 'queuedAt'> & { queuedAt?: string }): QueueItem {
      queue.loadQueue();
      // The same message queued again (a re-send that failed again) keeps its place and time.
      const at = items!.findIndex((i) => i.id === item.id);
      const stored: QueueItem = { ...item, queuedAt: at >= 0 ? items![at]!.queuedAt : (item.queuedAt ?? new Date().toISOString()) };
      items = at < 0 ? [...items!, stored] : items!.map((i, n) => (n === at ? stored : i));
      persist();
      syncTimer();
      return stored;
    },
    remove(id: string): void {
      queue.loadQueue();
      const next = items!.filter((i) => i.id !== id);
      if (next.length === items!.length) return;
      items = next;
      persist();
      syncTimer();
    },
    getForChat(chatId: string): QueueItem[] {
      return queue.loadQueue().filter((i) => i.chatGroupId === chatId);
    },
    registerDrainCallback(callback: (() => void) | null): void {
      drain = callback;
    },
    /** Forgets the items of this page (sign-out removed the stored list). */
    forget(): void {
      items = [];
      syncTimer();
    },
  };
  return queue;
}

export type SendQueue = ReturnType<typeof createSendQueue>;
