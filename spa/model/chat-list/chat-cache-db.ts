/**
 * The persisted chat cache: the last chat list with its folders, and the newest page of the most
 * recently opened chats, so that screens show something before the network answers.
 *
 * It lives in IndexedDB, not in Web Storage: Web Storage holds the tokens and the send queue, and a
 * cache growing there would make their writes fail once the origin's few megabytes are used. The
 * cache is bounded besides (`maxChats` chats, the newest `maxMessages` messages each), every entry
 * belongs to the user who wrote it, and a full database is emptied rather than left failing.
 *
 * Nothing here throws: a cache that cannot be read is a miss, one that cannot be written is skipped.
 * Without IndexedDB (some embedded views) the cache lives in memory for the page's life.
 */
import { openDB, type IDBPDatabase } from 'idb';
import type { ChatGroup, ChatGroupPayload, FolderRecord, Id, MessageRecord } from '@/api/chat-records';
import { idText, parseTime } from '@/api/chat-records';

export interface ChatListSnapshot {
  groups: ChatGroup[];
  folders: FolderRecord[];
}

export interface ChatCache {
  readChatList(): Promise<ChatListSnapshot | null>;
  writeChatList(snapshot: ChatListSnapshot): Promise<void>;
  readChat(chatId: Id): Promise<ChatGroupPayload | null>;
  writeChat(chatId: Id, payload: ChatGroupPayload): Promise<void>;
  deleteChat(chatId: Id): Promise<void>;
  /** Removes everything, of every user. */
  clear(): Promise<void>;
}

export const CHAT_CACHE_MAX_CHATS = 20;
export const CHAT_CACHE_MAX_MESSAGES = 50;

interface ChatRow {
  key: string;
  savedAt: number;
  value: ChatGroupPayload;
}

/** The storage underneath: IndexedDB, or a map when there is none. */
interface Backend {
  getList(key: string): Promise<ChatListSnapshot | undefined>;
  putList(key: string, value: ChatListSnapshot): Promise<void>;
  getChat(key: string): Promise<ChatRow | undefined>;
  putChat(row: ChatRow): Promise<void>;
  deleteChat(key: string): Promise<void>;
  /** Chat keys, least recently saved first. */
  chatKeysOldestFirst(): Promise<string[]>;
  clearChats(): Promise<void>;
  clearAll(): Promise<void>;
}

const DB_NAME = 'quorble-chat-cache';

function idbBackend(name = DB_NAME): Backend {
  let db: Promise<IDBPDatabase> | null = null;
  const open = () =>
    (db ??= openDB(name, 1, {
      upgrade(database) {
        database.createObjectStore('lists');
        database.createObjectStore('chats', { keyPath: 'key' }).createIndex('savedAt', 'savedAt');
      },
    }).catch((error: unknown) => {
      db = null;
      throw error;
    }));
  return {
    getList: async (key) => (await open()).get('lists', key) as Promise<ChatListSnapshot | undefined>,
    putList: async (key, value) => void (await (await open()).put('lists', value, key)),
    getChat: async (key) => (await open()).get('chats', key) as Promise<ChatRow | undefined>,
    putChat: async (row) => void (await (await open()).put('chats', row)),
    deleteChat: async (key) => (await open()).delete('chats', key),
    chatKeysOldestFirst: async () => ((await open()).getAllKeysFromIndex('chats', 'savedAt') as Promise<string[]>),
    clearChats: async () => (await open()).clear('chats'),
    clearAll: async () => {
      const database = await open();
      await Promise.all([database.clear('chats'), database.clear('lists')]);
    },
  };
}

function memoryBackend(): Backend {
  const lists = new Map<string, ChatListSnapshot>();
  const chats = new Map<string, ChatRow>();
  return {
    getList: async (key) => lists.get(key),
    putList: async (key, value) => void lists.set(key, value),
    getChat: async (key) => chats.get(key),
    putChat: async (row) => void chats.set(row.key, row),
    deleteChat: async (key) => void chats.delete(key),
    chatKeysOldestFirst: async () => [...chats.values()].sort((a, b) => a.savedAt - b.savedAt).map((r) => r.key),
    clearChats: async () => chats.clear(),
    clearAll: async () => {
      chats.clear();
      lists.clear();
    },
  };
}

function isQuotaError(error: unknown): boolean {
  return (error as { name?: unknown } | null)?.name === 'QuotaExceededError';
}

const isProvisional = (m: MessageRecord) =>
  m.optimisticStatus !== undefined || /^(optimistic|queued)-/.test(String(m.message_hash ?? ''));

/**
 * The payload cut to whole blocks holding at most `maxMessages` messages, newest kept (at least one
 * block), without provisional messages. When older blocks were cut, the cursor points at the
 * oldest kept message so that paging back continues from there.
 */
export function boundPayload(payload: ChatGroupPayload, maxMessages = CHAT_CACHE_MAX_MESSAGES): ChatGroupPayload {
  const messages = (payload.messages ?? []).filter((m) => !isProvisional(m));
  if (messages.length <= maxMessages) return messages.length === payload.messages?.length ? payload : { ...payload, messages };
  const time = (m: MessageRecord) => parseTime(m.created_at) ?? Number.POSITIVE_INFINITY;
  const byHash = new Map<string, MessageRecord[]>();
  for (const m of [...messages].sort((a, b) => time(b) - time(a))) {
    const hash = String(m.message_hash ?? `#${String(m.id)}`);
    if (!byHash.has(hash)) byHash.set(hash, []);
    byHash.get(hash)!.push(m);
  }
  const kept: MessageRecord[] = [];
  for (const block of byHash.values()) {
    if (kept.length > 0 && kept.length + block.length > maxMessages) break;
    kept.push(...block);
  }
  kept.sort((a, b) => time(a) - time(b));
  const oldest = kept.find((m) => m.role === 'user') ?? kept[0];
  return { ...payload, messages: kept, has_more: true, oldest_message_id: oldest?.id ?? payload.oldest_message_id ?? null };
}

export interface ChatCacheOptions {
  /** The signed-in user's id; nothing is read or written without one. */
  owner: () => string | null;
  /** Whether to use IndexedDB (the page's own); false keeps the cache in memory. */
  persistent?: boolean;
  maxChats?: number;
  maxMessages?: number;
  now?: () => number;
}

export function createChatCache({
  owner,
  persistent = typeof globalThis.indexedDB !== 'undefined',
  maxChats = CHAT_CACHE_MAX_CHATS,
  maxMessages = CHAT_CACHE_MAX_MESSAGES,
  now = Date.now,
}: ChatCacheOptions): ChatCache {
  let backend: Backend = persistent ? idbBackend() : memoryBackend();
  let inMemory = !persistent;
  const chatKey = (user: string, chatId: Id) => `${user}:${String(chatId)}`;

  /** Runs a cache operation; an unusable database makes way for memory, a full one is emptied once. */
  async function attempt<T>(op: () => Promise<T>, fallback: T): Promise<T> {
    try {
      return await op();
    } catch (error) {
      try {
        if (isQuotaError(error)) {
          await backend.clearAll();
          return await op();
        }
        if (!inMemory) {
          // A database that cannot be opened or used (refused, closed, broken) is not retried per call.
          backend = memoryBackend();
          inMemory = true;
          return await op();
        }
      } catch {
        // Give up on this one operation.
      }
      return fallback;
    }
  }

  return {
    readChatList: () =>
      attempt(async () => {
        const user = owner();
        return user === null ? null : ((await backend.getList(user)) ?? null);
      }, null),

    writeChatList: (snapshot) =>
      attempt(async () => {
        const user = owner();
        if (user !== null) await backend.putList(user, { groups: snapshot.groups, folders: snapshot.folders });
      }, undefined),

    readChat: (chatId) =>
      attempt(async () => {
        const user = owner();
        return user === null ? null : ((await backend.getChat(chatKey(user, chatId)))?.value ?? null);
      }, null),

    writeChat: (chatId, payload) =>
      attempt(async () => {
        const user = owner();
        if (user === null || idText(chatId) === null) return;
        await backend.putChat({ key: chatKey(user, chatId), savedAt: now(), value: boundPayload(payload, maxMessages) });
        const keys = await backend.chatKeysOldestFirst();
        for (const key of keys.slice(0, Math.max(0, keys.length - maxChats))) await backend.deleteChat(key);
      }, undefined),

    deleteChat: (chatId) =>
      attempt(async () => {
        const user = owner();
        if (user !== null) await backend.deleteChat(chatKey(user, chatId));
      }, undefined),

    clear: () => attempt(() => backend.clearAll(), undefined),
  };
}
