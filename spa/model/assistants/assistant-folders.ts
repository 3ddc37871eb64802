/** Assistant groups (`AssistantFoldersModel`): folders for the user's assistants. */
import { useStore } from 'zustand';
import { createStore, type StoreApi } from 'zustand/vanilla';
import * as api from '@/api/assistants';
import type { AssistantGroup } from '@/api/assistants';
import { sameId, type Id } from '@/api/chat-records';
import { onUserDataCleared } from '@/lib/user-data';
import { UserAssistantsModel, type AssistantsModelApi } from './assistants';

export const GROUP_COLORS = [
  '#ef4444', '#f97316', '#fbbf24', '#22c55e', '#34d399', '#14b8a6', '#22d3ee', '#3b82f6',
  '#6366f1', '#8b5cf6', '#a855f7', '#e879f9', '#ec4899', '#f43f5e', '#6b7280',
] as const;
export const DEFAULT_GROUP_COLOR = '#3b82f6';

export interface AssistantFoldersState {
  folders: AssistantGroup[];
  loading: boolean;
  loaded: boolean;
  error: string | null;
  updateInFlightIds: string[];
  deleteInFlightIds: string[];
  reorderInFlight: boolean;
}

export interface AssistantFoldersDeps {
  assistants: AssistantsModelApi;
  getAssistantFolders: typeof api.getAssistantFolders;
  createAssistantFolder: typeof api.createAssistantFolder;
  updateAssistantFolder: typeof api.updateAssistantFolder;
  deleteAssistantFolder: typeof api.deleteAssistantFolder;
  reorderAssistantFolders: typeof api.reorderAssistantFolders;
  attachAssistantToFolder: typeof api.attachAssistantToFolderApi;
  detachAssistantFromFolder: typeof api.detachAssistantFromFolderApi;
}

/** Groups by `sort_order`, then by name. */
export function sortGroups(groups: readonly AssistantGroup[]): AssistantGroup[] {
  const order = (g: AssistantGroup) => (typeof g.sort_order === 'number' ? g.sort_order : Number.MAX_SAFE_INTEGER);
  return [...groups].sort((a, b) => order(a) - order(b) || String(a.name ?? '').localeCompare(String(b.name ?? '')));
}

/** The new order: the listed groups get 0, 1, …; unlisted ones follow in their old order. */
export function reorderedGroups(groups: readonly AssistantGroup[], ids: readonly Id[]): AssistantGroup[] {
  const listed = ids.flatMap((id) => groups.filter((g) => sameId(g.id, id)));
  const rest = sortGroups(groups.filter((g) => !listed.includes(g)));
  return [...listed, ...rest].map((g, i) => ({ ...g, sort_order: i }));
}

export function createAssistantFoldersModel(deps: AssistantFoldersDeps) {
  const store = createStore<AssistantFoldersState>(() => ({
    folders: [],
    loading: false,
    loaded: false,
    error: null,
    updateInFlightIds: [],
    deleteInFlightIds: [],
    reorderInFlight: false,
  }));
  const get = () => store.getState();
  const set = (patch: Partial<AssistantFoldersState>) => store.setState(patch);
  let load: Promise<void> | null = null;

  /** Tells the assistant cache (and so every screen) about an assistant's new group. */
  function announceGroup(assistantId: Id, folderId: Id | null) {
    const held = deps.assistants.findAssistant(assistantId);
    if (held) deps.assistants.notifyAssistantCatalogUpsert({ ...held, folder_id: folderId });
  }

  function flag(key: 'updateInFlightIds' | 'deleteInFlightIds', id: Id, on: boolean) {
    const rest = get()[key].filter((x) => x !== String(id));
    set({ [key]: on ? [...rest, String(id)] : rest });
  }

  const model = {
    store,

    refresh(): Promise<void> {
      load ??= (async () => {
        set({ loading: true });
        try {
          set({ folders: sortGroups(await deps.getAssistantFolders()), loaded: true, error: null });
        } catch (error) {
          set({ error: (error as Error | undefined)?.message || 'Error' });
        } finally {
          set({ loading: false });
          load = null;
        }
      })();
      return load;
    },

    /** Loads the groups once. */
    ensureLoaded(): Promise<void> {
      return get().loaded ? Promise.resolve() : model.refresh();
    },

    findById(id: Id): AssistantGroup | null {
      return get().folders.find((g) => sameId(g.id, id)) ?? null;
    },

    /** Creates a group; when the form was opened for an assistant, that assistant goes into it. */
    async createFolder(name: string, color?: string | null, forAssistantId?: Id | null): Promise<AssistantGroup | null> {
      try {
        const group = await deps.createAssistantFolder(name, color);
        set({ folders: sortGroups([...get().folders.filter((g) => !sameId(g.id, group.id)), group]) });
        if (forAssistantId != null) await model.attachAssistant(group.id, forAssistantId);
        return group;
      } catch {
        return null;
      }
    },

    async updateFolder(id: Id, changes: { name?: string; color?: string }): Promise<boolean> {
      flag('updateInFlightIds', id, true);
      try {
        const group = await deps.updateAssistantFolder(id, changes);
        set({ folders: sortGroups(get().folders.map((g) => (sameId(g.id, id) ? { ...g, ...group } : g))) });
        return true;
      } catch {
        return false;
      } finally {
        flag('updateInFlightIds', id, false);
      }
    },

    /** Deletes a group; its assistants stay, without a group. */
    async deleteFolder(id: Id): Promise<boolean> {
      flag('deleteInFlightIds', id, true);
      try {
        await deps.deleteAssistantFolder(id);
        set({ folders: get().folders.filter((g) => !sameId(g.id, id)) });
        for (const assistant of deps.assistants.store.getState().assistants ?? []) {
          if (sameId(assistant.folder_id, id)) deps.assistants.notifyAssistantCatalogUpsert({ ...assistant, folder_id: null });
        }
        return true;
      } catch {
        return false;
      } finally {
        flag('deleteInFlightIds', id, false);
      }
    },

    /** Shows the new order at once; the answer replaces it, a failure restores the old one. */
    async reorderFolders(ids: readonly Id[]): Promise<boolean> {
      const before = get().folders;
      const next = reorderedGroups(before, ids);
      set({ folders: next, reorderInFlight: true });
      try {
        const answer = await deps.reorderAssistantFolders(next.map((g) => ({ id: g.id, sort_order: g.sort_order! })));
        if (answer.length > 0) set({ folders: sortGroups(answer) });
        return true;
      } catch {
        set({ folders: before });
        return false;
      } finally {
        set({ reorderInFlight: false });
      }
    },

    async attachAssistant(groupId: Id, assistantId: Id): Promise<boolean> {
      try {
        await deps.attachAssistantToFolder(groupId, assistantId);
        announceGroup(assistantId, groupId);
        return true;
      } catch {
        return false;
      }
    },

    async detachAssistant(groupId: Id, assistantId: Id): Promise<boolean> {
      try {
        await deps.detachAssistantFromFolder(groupId, assistantId);
        announceGroup(assistantId, null);
        return true;
      } catch {
        return false;
      }
    },

    reset(): void {
      load = null;
      set({ folders: [], loading: false, loaded: false, error: null, updateInFlightIds: [], deleteInFlightIds: [], reorderInFlight: false });
    },
  };
  return model;
}

export type AssistantFoldersModelApi = ReturnType<typeof createAssistantFoldersModel>;

export const AssistantFoldersModel: AssistantFoldersModelApi = createAssistantFoldersModel({
  assistants: UserAssistantsModel,
  getAssistantFolders: api.getAssistantFolders,
  createAssistantFolder: api.createAssistantFolder,
  updateAssistantFolder: api.updateAssistantFolder,
  deleteAssistantFolder: api.deleteAssistantFolder,
  reorderAssistantFolders: api.reorderAssistantFolders,
  attachAssistantToFolder: api.attachAssistantToFolderApi,
  detachAssistantFromFolder: api.detachAssistantFromFolderApi,
});
onUserDataCleared(() => AssistantFoldersModel.reset());

export function useAssistantFolders<T>(selector: (state: AssistantFoldersState) => T, model: AssistantFoldersModelApi = AssistantFoldersModel): T {
  return useStore(model.store as StoreApi<AssistantFoldersState>, selector);
}
