/**
 * The chat list store (`ChatGroupsModel`): every chat of the user with the folder catalogue, the
 * sectioned home list, unread counters and activity, and the chat-list mutations.
 *
 * The list is replaced, never changed in place, so that screens and the grouping memo can tell a
 * change by identity. Mutations run one at a time (`frozen`) and never while the list loads.
 */
import { useStore } from 'zustand';
import { createStore, type StoreApi } from 'zustand/vanilla';
import * as chatsApi from '@/api/chats';
import * as foldersApi from '@/api/folders';
import { idText, isObject, parseTime, sameId, type ChatGroup, type FolderRecord, type Id } from '@/api/chat-records';
import { failureOf, failureText } from '@/api/auth-errors';
import type { ChatCache } from './chat-cache-db';
import { onUserDataCleared } from '@/lib/user-data';
import { chatCache } from './chat-cache';
import { createGroupingMemo, filterChats, type GroupedChats } from './chat-grouping';

export interface ChatGroupsState {
  groups: ChatGroup[];
  foldersCatalog: FolderRecord[];
  loading: boolean;
  /** A chat-list mutation is running. */
  frozen: boolean;
  /** Outcome of the last load: the answer's status text, or "error". */
  status: string | null;
  message: string | null;
  /** Where the shown list came from: nothing yet, the cached snapshot, or the service. */
  source: 'none' | 'snapshot' | 'server';
  search: string;
  chatMutationInFlightIds: string[];
  folderSyncInFlightIds: string[];
  folderUpdateInFlightIds: string[];
  folderDeleteInFlightIds: string[];
  pendingReopenAddToFolderChatId: string | null;
}

const INITIAL: ChatGroupsState = {
  groups: [],
  foldersCatalog: [],
  loading: false,
  frozen: false,
  status: null,
  message: null,
  source: 'none',
  search: '',
  chatMutationInFlightIds: [],
  folderSyncInFlightIds: [],
  folderUpdateInFlightIds: [],
  folderDeleteInFlightIds: [],
  pendingReopenAddToFolderChatId: null,
};

export interface ChatGroupsDeps {
  cache: ChatCache;
  getChatGroups: typeof chatsApi.getChatGroups;
  getFolders: typeof foldersApi.getFolders;
  enrichFolders: (folders: FolderRecord[]) => Promise<FolderRecord[]>;
  getFolderSyncStatus: typeof foldersApi.getFolderSyncStatus;
  pinChatGroup: typeof chatsApi.pinChatGroup;
  unpinChatGroup: typeof chatsApi.unpinChatGroup;
  deleteChatGroup: typeof chatsApi.deleteChatGroup;
  forgetChat: typeof chatsApi.forgetChat;
  updateChatGroup: typeof chatsApi.updateChatGroup;
  attachChatToFolder: typeof foldersApi.attachChatToFolderApi;
  detachChatFromFolder: typeof foldersApi.detachChatFromFolderApi;
  markChatSeen: typeof chatsApi.markChatSeen;
  now?: () => Date;
}

export interface UnreadChange {
  chat_id: Id;
  unread_count?: unknown;
  folder_id?: Id | null;
  folder_unread_count?: unknown;
}

const count = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) && value > 0 ? Math.floor(value) : 0);

const chatId = (chat: ChatGroup) => idText(chat.id) ?? idText(chat.uuid);

function failureOfRequest(error: unknown): { status: number | null; message: string } {
  return { status: failureOf(error).status, message: failureText(error, 'Error') };
}

/** The chat list without the chat, also where it stands among another chat's forks. */
function withoutChat(chats: ChatGroup[], id: Id): ChatGroup[] {
  let changed = false;
  const out: ChatGroup[] = [];
  for (const chat of chats) {
    if (sameId(chatId(chat), id)) {
      changed = true;
      continue;
    }
    if (Array.isArray(chat.child_chats) && chat.child_chats.length > 0) {
      const children = withoutChat(chat.child_chats, id);
      if (children !== chat.child_chats) {
        changed = true;
        out.push({ ...chat, child_chats: children });
        continue;
      }
    }
    out.push(chat);
  }
  return changed ? out : chats;
}

export function createChatGroupsModel(deps: ChatGroupsDeps) {
  const store = createStore<ChatGroupsState>(() => INITIAL);
  const now = deps.now ?? (() => new Date());
  const memo = createGroupingMemo();
  const deletedListeners = new Set<(chatId: string) => void>();
  let loadRun: Promise<boolean> | null = null;
  // Bumped by reset: answers of a load started for the previous user are dropped.
  let generation = 0;

  const get = () => store.getState();
  const set = (patch: Partial<ChatGroupsState>) => store.setState(patch);

  function mapChat(id: Id, change: (chat: ChatGroup) => ChatGroup): boolean {
    let hit = false;
    const groups = get().groups.map((chat) => {
      if (!sameId(chatId(chat), id)) return chat;
      hit = true;
      return change(chat);
    });
    if (hit) set({ groups });
    return hit;
  }

  function replaceOrPrepend(chat: ChatGroup) {
    const id = chatId(chat);
    if (id === null) return;
    const groups = get().groups;
    const index = groups.findIndex((c) => sameId(chatId(c), id));
    if (index < 0) set({ groups: [chat, ...groups] });
    else set({ groups: groups.map((c, i) => (i === index ? { ...c, ...chat } : c)) });
  }

  async function loadFromServer(): Promise<{ groups: ChatGroup[]; folders: FolderRecord[]; status: string | null }> {
    const [answer, folders] = await Promise.all([
      deps.getChatGroups(),
      deps.getFolders().catch(() => [] as FolderRecord[]),
    ]);
    return { groups: answer.groups, folders: await deps.enrichFolders(folders), status: answer.status };
  }

  function publishServerList(loaded: Awaited<ReturnType<typeof loadFromServer>>) {
    set({ groups: loaded.groups, foldersCatalog: loaded.folders, status: loaded.status, message: null, source: 'server' });
  }

  /** Runs a chat-list mutation under the rules: not while loading or frozen; busy mark per chat. */
  async function mutate<T>(id: Id | null, run: () => Promise<T>, failed: T): Promise<T> {
    const { loading, frozen } = get();
    if (loading || frozen) return failed;
    const mark = id === null ? null : String(id);
    set({ frozen: true, ...(mark ? { chatMutationInFlightIds: [...get().chatMutationInFlightIds, mark] } : {}) });
    try {
      return await run();
    } catch {
      return failed;
    } finally {
      set({
        frozen: false,
        ...(mark ? { chatMutationInFlightIds: get().chatMutationInFlightIds.filter((x) => x !== mark) } : {}),
      });
    }
  }

  function removeChatLocally(id: Id) {
    const groups = withoutChat(get().groups, id);
    if (groups !== get().groups) set({ groups });
  }

  /** The user deleted or forgot the chat: it leaves the list, and an open copy is closed. */
  function dropDeletedChat(id: Id) {
    removeChatLocally(id);
    for (const listener of deletedListeners) listener(String(id));
  }

  const model = {
    store,

    /**
     * Loads the list; the cached snapshot is shown meanwhile when nothing is shown yet. Calls made
     * while a load runs share it. Yields whether the service answered.
     */
    initChatGroups(callback?: () => void): Promise<boolean> {
      if (loadRun) return loadRun;
      const mine = generation;
      set({ loading: true });
      const network = loadFromServer();
      let settled = false;
      network.then(
        () => (settled = true),
        () => (settled = true),
      );
      loadRun = (async () => {
        const snapshot = await deps.cache.readChatList();
        if (snapshot && !settled && mine === generation && get().groups.length === 0) {
          set({ groups: snapshot.groups ?? [], foldersCatalog: snapshot.folders ?? [], source: 'snapshot' });
        }
        try {
          const loaded = await network;
          if (mine !== generation) return false;
          publishServerList(loaded);
          set({ loading: false });
          callback?.();
          void deps.cache.writeChatList({ groups: loaded.groups, folders: loaded.folders });
          return true;
        } catch (error) {
          if (mine !== generation) return false;
          const { status, message } = failureOfRequest(error);
          set({ loading: false, status: status === null ? 'error' : String(status), message });
          return false;
        } finally {
          if (mine === generation) loadRun = null;
        }
      })();
      return loadRun;
    },

    /**
     * The event stream opened without resuming from an event id: a list read before it may miss
     * counters and activity, so it is read again (after the read still running, if any).
     */
    catchUpAfterStreamOpened(): Promise<boolean> {
      if (loadRun) return loadRun.then(() => model.refreshChatGroupsFromServer());
      if (get().source !== 'server') return Promise.resolve(false);
      return model.refreshChatGroupsFromServer();
    },

    /** Reloads the list and folders without the loading mark or the snapshot. */
    async refreshChatGroupsFromServer(): Promise<boolean> {
      const mine = generation;
      try {
        const loaded = await loadFromServer();
        if (mine !== generation) return false;
        publishServerList(loaded);
        return true;
      } catch (error) {
        if (mine === generation) set({ status: 'error', message: failureOfRequest(error).message });
        return false;
      }
    },

    async refreshFoldersCatalog(): Promise<void> {
      const mine = generation;
      try {
        const folders = await deps.enrichFolders(await deps.getFolders());
        if (mine === generation) set({ foldersCatalog: folders });
      } catch {
        // The catalogue shown stays.
      }
    },

    async refreshFolderSyncFromServer(folderId: Id): Promise<void> {
      try {
        const status = await deps.getFolderSyncStatus(folderId);
        const folder = model.getFolderById(folderId);
        if (folder) model.mergeFolderFromServer(foldersApi.withSyncStatus(folder, status));
      } catch {
        // Sync status is a decoration; failures leave the folder as it is.
      }
    },

    getFolderById(id: Id): FolderRecord | null {
      const { foldersCatalog, groups } = get();
      return (
        foldersCatalog.find((f) => sameId(f.id, id)) ?? groups.find((c) => c.folder && sameId(c.folder.id, id))?.folder ?? null
      );
    },

    getChat(id: Id): ChatGroup | null {
      return get().groups.find((c) => sameId(chatId(c), id)) ?? null;
    },

    /** The chats matching the search. */
    getChatGroups(): ChatGroup[] {
      return filterChats(get().groups, get().search);
    },

    getGroupedChats(): GroupedChats {
      const { groups, foldersCatalog, search } = get();
      return memo(groups, foldersCatalog, search, now());
    },

    setSearch(search: string): void {
      set({ search });
    },

    totalUnreadCount(): number {
      return get().groups.reduce((sum, chat) => sum + count(chat.unread_count), 0);
    },

    /** Calls the listener whenever the chat list changes; the result unsubscribes. */
    subscribeGroupsListChanged(listener: (groups: ChatGroup[]) => void): () => void {
      return store.subscribe((state, previous) => {
        if (state.groups !== previous.groups) listener(state.groups);
      });
    },

    /** Calls the listener with the id of every chat the user deleted or forgot. */
    subscribeChatDeleted(listener: (chatId: string) => void): () => void {
      deletedListeners.add(listener);
      return () => deletedListeners.delete(listener);
    },

    handleUnreadChanged(change: UnreadChange): void {
      mapChat(change.chat_id, (chat) => ({ ...chat, unread_count: count(change.unread_count) }));
      const folderId = idText(change.folder_id);
      if (folderId === null) return;
      const unread = count(change.folder_unread_count);
      const apply = (folder: FolderRecord) => (sameId(folder.id, folderId) ? { ...folder, unread_count: unread } : folder);
      set({
        foldersCatalog: get().foldersCatalog.map(apply),
        groups: get().groups.map((chat) => (chat.folder && sameId(chat.folder.id, folderId) ? { ...chat, folder: apply(chat.folder) } : chat)),
      });
    },

    /**
     * The user opened the chat: its counter becomes 0 and its folder's drops by as much, at once;
     * then the service is told. Failures are ignored.
     */
    markChatSeen(id: Id): void {
      const chat = model.getChat(id);
      if (chat) {
        const former = count(chat.unread_count);
        const folderId = chat.folder ? idText(chat.folder.id) : null;
        mapChat(id, (c) => ({ ...c, unread_count: 0 }));
        if (folderId !== null && former > 0) {
          const folder = model.getFolderById(folderId);
          model.handleUnreadChanged({
            chat_id: id,
            unread_count: 0,
            folder_id: folderId,
            folder_unread_count: Math.max(0, count(folder?.unread_count) - former),
          });
        }
      }
      deps.markChatSeen(id).catch(() => undefined);
    },

    /** A chat created by the user (or announced as added) goes to the top of the list. */
    pushGroupFromCreate(chat: ChatGroup): void {
      replaceOrPrepend(chat);
    },

    /** Merges changed fields of a chat into its list entry. */
    applyGroupUpdate(update: Partial<ChatGroup> & { id: Id }): void {
      mapChat(update.id, (chat) => ({ ...chat, ...update }));
    },

    /** Removes a chat from the list only (gone elsewhere, or no longer visible to the user). */
    removeGroupById(id: Id): void {
      removeChatLocally(id);
    },

    /** Activity: the chat's `updated_at` moves forward, never back; unparsable times are ignored. */
    bumpGroupUpdatedAtIfNewer(id: Id, time: unknown): void {
      const next = parseTime(time);
      if (next === null) return;
      const chat = model.getChat(id);
      if (!chat) return;
      const held = parseTime(chat.updated_at);
      if (held !== null && next <= held) return;
      mapChat(id, (c) => ({ ...c, updated_at: time as string }));
    },

    updateChatShareLocal(id: Id, share: { share_id?: string | null; share_url?: string | null }): void {
      mapChat(id, (chat) => ({ ...chat, share: { ...(chat.share ?? {}), ...share, shared: true } }));
    },

    clearChatShareLocal(id: Id): void {
      mapChat(id, (chat) => ({ ...chat, share: { ...(chat.share ?? {}), shared: false } }));
    },

    // ---- mutations ---------------------------------------------------------------------------------

    pinGroup(id: Id): Promise<boolean> {
      return mutate(id, async () => (replaceOrPrepend(await deps.pinChatGroup(id)), true), false);
    },

    unpinGroup(id: Id): Promise<boolean> {
      return mutate(id, async () => (replaceOrPrepend(await deps.unpinChatGroup(id)), true), false);
    },

    deleteGroupFromServer(id: Id): Promise<boolean> {
      return mutate(id, async () => (await deps.deleteChatGroup(id), dropDeletedChat(id), true), false);
    },

    forgetGroupFromServer(id: Id): Promise<boolean> {
      return mutate(id, async () => (await deps.forgetChat(id), dropDeletedChat(id), true), false);
    },

    updateGroupFromServer(id: Id, input: chatsApi.UpdateChatInput): Promise<ChatGroup | null> {
      return mutate(
        id,
        async () => {
          const chat = await deps.updateChatGroup(id, input);
          replaceOrPrepend({ ...chat, id: chat.id ?? id });
          return chat;
        },
        null,
      );
    },

    /** Files the chat in the folder: the chat takes the given folder record, else the service's. */
    attachChatToFolder(id: Id, folderId: Id, folder?: FolderRecord | null, onDone?: () => void): Promise<boolean> {
      return mutate(
        id,
        async () => {
          const answer = await deps.attachChatToFolder(folderId, id);
          mapChat(id, (chat) => ({ ...chat, folder: folder ?? answer ?? model.getFolderById(folderId) }));
          onDone?.();
          return true;
        },
        false,
      );
    },

    detachChatFromFolder(id: Id, folderId: Id, onDone?: () => void): Promise<boolean> {
      return mutate(
        id,
        async () => {
          await deps.detachChatFromFolder(folderId, id);
          mapChat(id, (chat) => ({ ...chat, folder: null }));
          onDone?.();
          return true;
        },
        false,
      );
    },

    /** A folder from the service replaces (or joins) the catalogue and the copies held by its chats. */
    mergeFolderFromServer(folder: FolderRecord): void {
      if (!isObject(folder) || idText(folder.id) === null) return;
      const catalogue = get().foldersCatalog;
      const index = catalogue.findIndex((f) => sameId(f.id, folder.id));
      const merged = index < 0 ? folder : { ...catalogue[index], ...folder };
      const next = index < 0 ? [...catalogue, merged] : catalogue.map((f, i) => (i === index ? merged : f));
      const order = (f: FolderRecord) => (typeof f.sort_order === 'number' ? f.sort_order : Number.MAX_SAFE_INTEGER);
      set({
        foldersCatalog: next.map((f, i) => [f, i] as const).sort(([a, i], [b, j]) => order(a) - order(b) || i - j).map(([f]) => f),
        groups: get().groups.map((chat) => (chat.folder && sameId(chat.folder.id, folder.id) ? { ...chat, folder: { ...chat.folder, ...folder } } : chat)),
      });
    },

    setPendingReopenAddToFolderForChat(id: Id | null): void {
      set({ pendingReopenAddToFolderChatId: id === null ? null : String(id) });
    },

    /** True once for the chat remembered by `setPendingReopenAddToFolderForChat`. */
    tryConsumePendingReopenAddToFolderForChat(id: Id): boolean {
      if (!sameId(get().pendingReopenAddToFolderChatId, id)) return false;
      set({ pendingReopenAddToFolderChatId: null });
      return true;
    },

    /** Forgets everything (sign-out); a load still running is dropped. */
    reset(): void {
      generation += 1;
      loadRun = null;
      store.setState(INITIAL, true);
    },
  };
  return model;
}

export type ChatGroupsModelApi = ReturnType<typeof createChatGroupsModel>;

export const ChatGroupsModel: ChatGroupsModelApi = createChatGroupsModel({
  cache: chatCache,
  getChatGroups: chatsApi.getChatGroups,
  getFolders: foldersApi.getFolders,
  enrichFolders: (folders) => foldersApi.enrichFoldersWithSyncStatus(folders),
  getFolderSyncStatus: foldersApi.getFolderSyncStatus,
  pinChatGroup: chatsApi.pinChatGroup,
  unpinChatGroup: chatsApi.unpinChatGroup,
  deleteChatGroup: chatsApi.deleteChatGroup,
  forgetChat: chatsApi.forgetChat,
  updateChatGroup: chatsApi.updateChatGroup,
  attachChatToFolder: foldersApi.attachChatToFolderApi,
  detachChatFromFolder: foldersApi.detachChatFromFolderApi,
  markChatSeen: chatsApi.markChatSeen,
});
onUserDataCleared(() => ChatGroupsModel.reset());

export function useChatGroups<T>(selector: (state: ChatGroupsState) => T, model: ChatGroupsModelApi = ChatGroupsModel): T {
  return useStore(model.store as StoreApi<ChatGroupsState>, selector);
}
