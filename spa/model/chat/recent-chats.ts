/**
 * Chats the user left recently, kept for the page's life so that going back shows them at once.
 * Bounded by count; an entry older than `maxAgeMs` is dropped when looked up.
 */
export const RECENT_CHATS_LIMIT = 20;
export const RECENT_CHAT_MAX_AGE_MS = 300_000;

export class RecentChats<T> {
  private readonly entries = new Map<string, { value: T; storedAt: number }>();

  constructor(
    private readonly limit = RECENT_CHATS_LIMIT,
    private readonly maxAgeMs = RECENT_CHAT_MAX_AGE_MS,
    private readonly now: () => number = Date.now,
  ) {}

  /** Stores (or refreshes) an entry as the newest; the oldest goes when the memory is full. */
  put(chatId: string, value: T): void {
    this.entries.delete(chatId);
    this.entries.set(chatId, { value, storedAt: this.now() });
    while (this.entries.size > this.limit) this.entries.delete(this.entries.keys().next().value!);
  }

  get(chatId: string): T | null {
    const entry = this.entries.get(chatId);
    if (!entry) return null;
    if (this.now() - entry.storedAt >= this.maxAgeMs) {
      this.entries.delete(chatId);
      return null;
    }
    return entry.value;
  }

  delete(chatId: string): void {
    this.entries.delete(chatId);
  }

  clear(): void {
    this.entries.clear();
  }
}
