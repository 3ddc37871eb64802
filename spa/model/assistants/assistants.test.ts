import { describe, expect, it, vi } from 'vitest';
import type { AssistantGroup } from '@/api/assistants';
import type { AssistantRecord } from '@/api/chat-records';
import { createAssistantFoldersModel, type AssistantFoldersDeps } from './assistant-folders';
import { createAssistantsModel, duplicateName, type AssistantsDeps } from './assistants';

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((ok) => (resolve = ok));
  return { promise, resolve };
}

const local: AssistantRecord = {
  id: 'a1',
  name: 'Pocket',
  prompt: 'Short answers.',
  neural_network_id: 3,
  folder_id: 'g1',
  settings: { model: 'qwen', local_model_id: 'qwen', allowed_message_types: ['text_to_text'] },
};

function setup(list: AssistantRecord[] = [local], overrides: Partial<AssistantsDeps> = {}) {
  let created = 0;
  const deps = {
    getAssistantsTypes: vi.fn(async () => [{ id: 1, name: 'Net' }]),
    getUserAssistants: vi.fn(async () => list),
    updateAssistant: vi.fn(async (id, body) => ({ id, ...(body as object) })),
    createAssistant: vi.fn(async (body) => ({ id: `new${++created}`, ...(body as object) })),
    deleteAssistant: vi.fn(async () => undefined),
    now: () => 1_700_000_000_000,
    ...overrides,
  } as AssistantsDeps & { [K in keyof AssistantsDeps]: ReturnType<typeof vi.fn> };
  const model = createAssistantsModel(deps);
  return { model, deps, held: () => model.store.getState().assistants };
}

describe('duplicate names', () => {
  const taken = (n: number) => ['Copy of Nova', ...Array.from({ length: n - 1 }, (_, i) => `Copy of Nova (${i + 2})`)];
  it.each([
    ['free', [], 'Copy of Nova'],
    ['plain copy taken', taken(1), 'Copy of Nova (2)'],
    ['plain copy and (2) taken', taken(2), 'Copy of Nova (3)'],
    ['up to (99) taken', taken(99), 'Copy of Nova (1700000000000)'],
  ])('%s', (_, names, expected) => {
    expect(duplicateName('Nova', names, 1_700_000_000_000)).toBe(expected);
  });
});

describe('user assistants', () => {
  it('a duplicate keeps every setting (its local model too), fills the defaults and is announced', async () => {
    const { model, deps, held } = setup([{ ...local, settings: { local_model_id: 'qwen', model: 'qwen' } }, { id: 'a2', name: 'Copy of Pocket' }]);
    await model.ensureUserAssistants();
    const heard = vi.fn();
    model.subscribeAssistantCatalog(heard);
    const copy = await model.duplicateAssistantOnServer(held()![0]!);
    expect(deps.createAssistant).toHaveBeenCalledWith({
      name: 'Copy of Pocket (2)',
      prompt: 'Short answers.',
      prompt_file_id: null,
      neural_network_id: 3,
      settings: { model: 'qwen', local_model_id: 'qwen', max_tokens: 2048, temperature: 0.7, allowed_message_types: ['text_to_text'] },
    });
    expect(held()!.map((a) => a.id)).toEqual(['a1', 'a2', copy!.id]);
    expect(heard).toHaveBeenCalledWith({ kind: 'upsert', assistant: copy });
  });

  it('one list load at a time; a load older than the latest forced one does not overwrite it', async () => {
    const slow = deferred<AssistantRecord[]>();
    const { model, deps, held } = setup();
    deps.getUserAssistants.mockReturnValueOnce(slow.promise).mockResolvedValueOnce([{ id: 'fresh' }]);
    const first = model.ensureUserAssistants();
    expect(model.ensureUserAssistants()).toBe(first);
    await model.refreshUserAssistants();
    slow.resolve([{ id: 'stale' }]);
    await first;
    expect(held()!.map((a) => a.id)).toEqual(['fresh']);
  });

  it('the network catalogue loads once and is shared; invalidation or force reloads it', async () => {
    const { model, deps } = setup();
    await Promise.all([model.getAssistantsTypesCached(), model.getAssistantsTypesCached()]);
    await model.getAssistantsTypesCached();
    expect(deps.getAssistantsTypes).toHaveBeenCalledTimes(1);
    model.invalidateAssistantsTypesCache();
    await model.getAssistantsTypesCached();
    await model.getAssistantsTypesCached({ force: true });
    expect(deps.getAssistantsTypes).toHaveBeenCalledTimes(3);
  });

  it('an update is announced with the answer; a failure yields false and changes nothing', async () => {
    const { model, deps, held } = setup();
    await model.ensureUserAssistants();
    expect(await model.updateAssistantOnServer('a1', { name: 'Pocket 2' })).toBe(true);
    expect(held()![0]).toMatchObject({ name: 'Pocket 2', settings: { local_model_id: 'qwen' } });
    deps.updateAssistant.mockRejectedValueOnce(new Error('422'));
    expect(await model.updateAssistantOnServer('a1', { name: 'x' })).toBe(false);
    expect(held()![0]!.name).toBe('Pocket 2');
    expect(model.store.getState().updatingIds).toEqual([]);
  });

  it('a deletion is announced as a removal', async () => {
    const { model, held } = setup();
    await model.ensureUserAssistants();
    const heard = vi.fn();
    model.subscribeAssistantCatalog(heard);
    expect(await model.deleteAssistantOnServer('a1')).toBe(true);
    expect(held()).toEqual([]);
    expect(heard).toHaveBeenCalledWith({ kind: 'remove', id: 'a1' });
  });
});

describe('assistant groups', () => {
  const groups: AssistantGroup[] = [
    { id: 'g1', name: 'Writing', sort_order: 0 },
    { id: 'g2', name: 'Code', sort_order: 1 },
    { id: 'g3', name: 'Art', sort_order: 2 },
  ];

  async function folders(overrides: Partial<AssistantFoldersDeps> = {}) {
    const assistants = setup().model;
    await assistants.ensureUserAssistants();
    const model = createAssistantFoldersModel({
      assistants,
      getAssistantFolders: vi.fn(async () => groups),
      createAssistantFolder: vi.fn(async (name) => ({ id: 'g9', name, sort_order: 9 })),
      updateAssistantFolder: vi.fn(),
      deleteAssistantFolder: vi.fn(async () => undefined),
      reorderAssistantFolders: vi.fn(async () => []),
      attachAssistantToFolder: vi.fn(async () => undefined),
      detachAssistantFromFolder: vi.fn(async () => undefined),
      ...overrides,
    });
    await model.ensureLoaded();
    return { model, assistants, names: () => model.store.getState().folders.map((g) => g.name) };
  }

  it('deleting a group leaves its assistants without a group, at once', async () => {
    const { model, assistants } = await folders();
    expect(await model.deleteFolder('g1')).toBe(true);
    expect(assistants.findAssistant('a1')!.folder_id).toBeNull();
  });

  it('reorder shows the new order at once with listed groups first, and a failure restores the old one', async () => {
    const answer = deferred<AssistantGroup[]>();
    const reorder = vi.fn(() => answer.promise);
    const { model, names } = await folders({ reorderAssistantFolders: reorder });
    const running = model.reorderFolders(['g3', 'g1']);
    expect(names()).toEqual(['Art', 'Writing', 'Code']);
    expect(reorder).toHaveBeenCalledWith([
      { id: 'g3', sort_order: 0 },
      { id: 'g1', sort_order: 1 },
      { id: 'g2', sort_order: 2 },
    ]);
    answer.resolve([]);
    expect(await running).toBe(true);
    expect(names()).toEqual(['Art', 'Writing', 'Code']);
    reorder.mockImplementationOnce(async () => Promise.reject(new Error('500')));
    expect(await model.reorderFolders(['g2'])).toBe(false);
    expect(names()).toEqual(['Art', 'Writing', 'Code']);
  });

  it('a group created for an assistant takes that assistant in', async () => {
    const { model, assistants, names } = await folders();
    await model.createFolder('New', null, 'a1');
    expect(names()).toContain('New');
    expect(assistants.findAssistant('a1')!.folder_id).toBe('g9');
  });
});
