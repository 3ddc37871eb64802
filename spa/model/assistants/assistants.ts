/**
 * The user's assistants and the network catalogue, cached for the page's life, with the
 * announcements that keep every copy current: whoever creates, changes or removes an assistant
 * announces it, and the cache and the open chat apply it without a reload.
 */
import { useStore } from 'zustand';
import { createStore, type StoreApi } from 'zustand/vanilla';
import * as api from '@/api/assistants';
import type { NeuralNetwork } from '@/api/assistants';
import { idText, sameId, type AssistantRecord, type Id } from '@/api/chat-records';
import { onUserDataCleared } from '@/lib/user-data';

export type CatalogAnnouncement = { kind: 'upsert'; assistant: AssistantRecord } | { kind: 'remove'; id: string };

export interface UserAssistantsState {
  /** The user's assistants; null before the first load. */
  assistants: AssistantRecord[] | null;
  loading: boolean;
  updatingIds: string[];
  deletingIds: string[];
}

export interface AssistantsDeps {
  getAssistantsTypes: typeof api.getAssistantsTypes;
  getUserAssistants: typeof api.getUserAssistants;
  updateAssistant: typeof api.updateAssistant;
  createAssistant: typeof api.createAssistant;
  deleteAssistant: typeof api.deleteAssistant;
  now?: () => number;
}

const MAX_SUFFIX = 99;

/** "Copy of" + name, made unique among `taken` with " (2)" … " (99)", then the time. */
export function duplicateName(name: string, taken: Iterable<string>, nowMs: number): string {
  const used = new Set([...taken].map((n) => n.trim()));
  const base = `Copy of ${name}`;
  if (!used.has(base)) return base;
  for (let n = 2; n <= MAX_SUFFIX; n += 1) if (!used.has(`${base} (${n})`)) return `${base} (${n})`;
  return `${base} (${nowMs})`;
}

/**
 * The body of a copy. All settings are carried over (a local assistant keeps its local model),
 * with the defaults where the original has none.
 */
export function duplicateBody(assistant: AssistantRecord, name: string): api.AssistantBody {
  const settings = assistant.settings ?? {};
  const body: api.AssistantBody = {
    name,
    prompt: assistant.prompt ?? '',
    prompt_file_id: assistant.prompt_file ?? null,
    neural_network_id: assistant.neural_network_id ?? null,
    settings: {
      ...settings,
      max_tokens: settings.max_tokens ?? 2048,
      temperature: settings.temperature ?? 0.7,
      allowed_message_types: settings.allowed_message_types ?? ['text_to_text'],
    },
  };
  if (assistant.image != null) body.image = assistant.image;
  return body;
}

export function createAssistantsModel(deps: AssistantsDeps) {
  const now = deps.now ?? Date.now;
  const store = createStore<UserAssistantsState>(() => ({ assistants: null, loading: false, updatingIds: [], deletingIds: [] }));
  const listeners = new Set<(event: CatalogAnnouncement) => void>();
  const get = () => store.getState();
  const set = (patch: Partial<UserAssistantsState>) => store.setState(patch);

  let networks: NeuralNetwork[] | null = null;
  let networksLoad: Promise<NeuralNetwork[]> | null = null;

  let userLoad: Promise<AssistantRecord[]> | null = null;
  let loadSeq = 0;
  let latestForced = 0;

  function loadUserAssistants(forced: boolean): Promise<AssistantRecord[]> {
    const seq = ++loadSeq;
    if (forced) latestForced = seq;
    set({ loading: true });
    const run = deps
      .getUserAssistants()
      .then((list) => {
        // An older load must not overwrite what a later forced load brought.
        if (seq >= latestForced) set({ assistants: list });
        return get().assistants ?? list;
      })
      .finally(() => {
        if (userLoad === run) {
          userLoad = null;
          set({ loading: false });
        }
      });
    userLoad = run;
    return run;
  }

  function mark(key: 'updatingIds' | 'deletingIds', id: Id, on: boolean) {
    const text = String(id);
    const rest = get()[key].filter((x) => x !== text);
    set({ [key]: on ? [...rest, text] : rest });
  }

  const model = {
    store,

    /** The networks and their models; loaded once, shared while loading; `force` reloads. */
    getAssistantsTypesCached(options: { force?: boolean } = {}): Promise<NeuralNetwork[]> {
      if (networks && !options.force) return Promise.resolve(networks);
      if (networksLoad && !options.force) return networksLoad;
      const run = deps.getAssistantsTypes().then((list) => {
        if (networksLoad === run) networks = list;
        return list;
      });
      run.finally(() => {
        if (networksLoad === run) networksLoad = null;
      }).catch(() => undefined);
      networksLoad = run;
      return run;
    },

    invalidateAssistantsTypesCache(): void {
      networks = null;
      networksLoad = null;
    },

    /** The user's assistants from the cache, else from the load in flight or a new one. */
    ensureUserAssistants(): Promise<AssistantRecord[]> {
      const held = get().assistants;
      if (held) return Promise.resolve(held);
      return userLoad ?? loadUserAssistants(false);
    },

    refreshUserAssistants(): Promise<AssistantRecord[]> {
      return loadUserAssistants(true);
    },

    subscribeAssistantCatalog(listener: (event: CatalogAnnouncement) => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },

    notifyAssistantCatalogUpsert(assistant: AssistantRecord): void {
      if (idText(assistant?.id) === null) return;
      const held = get().assistants;
      if (held) {
        const index = held.findIndex((a) => sameId(a.id, assistant.id));
        set({ assistants: index < 0 ? [...held, assistant] : held.map((a, i) => (i === index ? { ...a, ...assistant } : a)) });
      }
      for (const listener of listeners) listener({ kind: 'upsert', assistant });
    },

    notifyAssistantCatalogRemove(id: Id): void {
      const held = get().assistants;
      if (held) set({ assistants: held.filter((a) => !sameId(a.id, id)) });
      for (const listener of listeners) listener({ kind: 'remove', id: String(id) });
    },

    /** Creates an assistant and announces it; null on failure (the service's notice explains). */
    async createAssistantOnServer(body: api.AssistantBody): Promise<AssistantRecord | null> {
      try {
        const created = await deps.createAssistant(body);
        model.notifyAssistantCatalogUpsert(created);
        return created;
      } catch {
        return null;
      }
    },

    async updateAssistantOnServer(id: Id, body: api.AssistantBody): Promise<boolean> {
      if (get().updatingIds.includes(String(id))) return false;
      mark('updatingIds', id, true);
      try {
        model.notifyAssistantCatalogUpsert(await deps.updateAssistant(id, body));
        return true;
      } catch {
        return false;
      } finally {
        mark('updatingIds', id, false);
      }
    },

    async duplicateAssistantOnServer(assistant: AssistantRecord): Promise<AssistantRecord | null> {
      const names = (get().assistants ?? []).map((a) => a.name ?? '');
      const body = duplicateBody(assistant, duplicateName(assistant.name ?? '', names, now()));
      return model.createAssistantOnServer(body);
    },

    async deleteAssistantOnServer(id: Id): Promise<boolean> {
      if (get().deletingIds.includes(String(id))) return false;
      mark('deletingIds', id, true);
      try {
        await deps.deleteAssistant(id);
        model.notifyAssistantCatalogRemove(id);
        return true;
      } catch {
        return false;
      } finally {
        mark('deletingIds', id, false);
      }
    },

    /** The assistant with the id among the cached ones. */
    findAssistant(id: Id): AssistantRecord | null {
      return get().assistants?.find((a) => sameId(a.id, id)) ?? null;
    },

    reset(): void {
      networks = null;
      networksLoad = null;
      userLoad = null;
      latestForced = ++loadSeq;
      store.setState({ assistants: null, loading: false, updatingIds: [], deletingIds: [] }, true);
    },
  };
  return model;
}

export type AssistantsModelApi = ReturnType<typeof createAssistantsModel>;

export const UserAssistantsModel: AssistantsModelApi = createAssistantsModel({
  getAssistantsTypes: api.getAssistantsTypes,
  getUserAssistants: api.getUserAssistants,
  updateAssistant: api.updateAssistant,
  createAssistant: api.createAssistant,
  deleteAssistant: api.deleteAssistant,
});
onUserDataCleared(() => UserAssistantsModel.reset());

export const notifyAssistantCatalogUpsert = (assistant: AssistantRecord) => UserAssistantsModel.notifyAssistantCatalogUpsert(assistant);
export const notifyAssistantCatalogRemove = (id: Id) => UserAssistantsModel.notifyAssistantCatalogRemove(id);

export function useUserAssistants<T>(selector: (state: UserAssistantsState) => T, model: AssistantsModelApi = UserAssistantsModel): T {
  return useStore(model.store as StoreApi<UserAssistantsState>, selector);
}

/** Handed from the list screen to the form so that the form need not reload the assistant. */
let stashedForEdit: AssistantRecord | null = null;
export function stashAssistantForEdit(assistant: AssistantRecord | null): void {
  stashedForEdit = assistant;
}
export function takeStashedAssistant(id: Id): AssistantRecord | null {
  const found = stashedForEdit && sameId(stashedForEdit.id, id) ? stashedForEdit : null;
  stashedForEdit = null;
  return found;
}
