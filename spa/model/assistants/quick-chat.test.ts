import { AxiosError } from 'axios';
import { describe, expect, it, vi } from 'vitest';
import type { NeuralNetwork } from '@/api/assistants';
import type { AssistantRecord, ChatGroup } from '@/api/chat-records';
import type { Profile } from '@/api/profile';
import { createChatCache } from '@/model/chat-list/chat-cache-db';
import { createAssistantsModel } from './assistants';
import { createChatModel } from '@/model/chat/chat';
import { createChatGroupsModel, type ChatGroupsDeps } from '@/model/chat-list/groups';
import { createQuickChat, deriveQuickChatTitle, findQuickChatAssistant, resolveQuickChatTarget, type QuickChatTarget } from './quick-chat';

describe('quick chat title', () => {
  it.each([
    ['meaningful words, capitalised', 'how do I bake sourdough BREAD at home?', 'Bake Sourdough Bread Home'],
    ['at most four', 'Explain cats, dogs, birds and fish', 'Explain Cats Dogs Birds'],
    ['punctuation and quotes become spaces', 'compare "rust"(lang) vs [go]; {quickly}', 'Compare Rust Lang Vs'],
    ['only stop words and one-letter words: the first four words', 'What is it? Is it a b c?', 'What Is It Is'],
    ['a cut that ends in a space loses the space', `${'a'.repeat(38)} bbbb`, `A${'a'.repeat(37)}…`],
    ['nothing to take', ' ?!… ', '…'],
    ['empty', '   ', ''],
  ])('%s', (_, message, title) => {
    expect(deriveQuickChatTitle(message)).toBe(title);
  });

  it('a derived title of 41 characters becomes 39 characters and "…"', () => {
    const title = deriveQuickChatTitle('abcdefghijklmnopqrst abcdefghijklmnopqrst');
    expect(title).toBe('Abcdefghijklmnopqrst Abcdefghijklmnopqr…');
    expect(title).toHaveLength(40);
  });
});

const gemini: NeuralNetwork = {
  id: 2,
  sys_name: 'gemini',
  settings: { models: [{ model: 'gemini-3.5-flash', max_tokens: 8192, temperature: { min: 0, max: 2, default: 0.9 } }, { model: 'gemini-pro' }] },
  deprecated_models: ['gemini-pro'],
};
const scripted: NeuralNetwork = { id: 1, sys_name: 'scripted', settings: { models: [{ model: 'echo' }, { model: 'markdown' }] } };
const profile = (network: number | null, model: string | null) =>
  ({ id: 1, nickname: 'ada', quick_chat_neural_network_id: network, quick_chat_model: model }) as unknown as Profile;

describe('quick chat target', () => {
  it.each<[string, Profile | null, NeuralNetwork[], [unknown, string, boolean] | null]>([
    ['the user’s choice when offered', profile(1, 'markdown'), [scripted, gemini], [1, 'markdown', false]],
    ['a deprecated choice falls back to the default model', profile(2, 'gemini-pro'), [scripted, gemini], [2, 'gemini-3.5-flash', true]],
    ['no choice: the default model', null, [scripted, gemini], [2, 'gemini-3.5-flash', true]],
    ['no default network: the first network’s first model', null, [scripted], [1, 'echo', true]],
    ['nothing offered', null, [{ id: 9, settings: { models: [] } }], null],
  ])('%s', (_, who, networks, expected) => {
    const target = resolveQuickChatTarget(who, networks);
    expect(target && [target.network.id, target.model.model, target.fallback]).toEqual(expected);
  });
});

describe('the quick chat assistant', () => {
  const target: QuickChatTarget = { network: gemini, model: gemini.settings!.models![0]!, fallback: true };
  const base = { neural_network_id: 2, settings: { model: 'gemini-3.5-flash' } };
  it.each<[string, AssistantRecord, boolean]>([
    ['one made for quick chat is reused', { id: 'q', name: 'Quick Chat', prompt: '', ...base }, true],
    ['one with instructions is not', { id: 'q', name: 'Quick Chat', prompt: 'Talk like a pirate', ...base }, false],
    ['one with an instruction file is not', { id: 'q', name: 'Quick Chat', prompt_file: 'f1', ...base }, false],
    ['another assistant on the same model is not', { id: 'x', name: 'My tutor', prompt: '', ...base }, false],
    ['one on another model is not', { id: 'q', name: 'Quick Chat', neural_network_id: 2, settings: { model: 'other' } }, false],
  ])('%s', (_, assistant, reused) => {
    expect(findQuickChatAssistant([assistant], target) !== null).toBe(reused);
  });
});

describe('starting a quick chat', () => {
  function setup(assistants: AssistantRecord[] = []) {
    const cache = createChatCache({ owner: () => 'ada', persistent: false });
    let chats = 0;
    const catalogue = createAssistantsModel({
      getAssistantsTypes: vi.fn(async () => [gemini]),
      getUserAssistants: vi.fn(async () => assistants),
      // Like the service: a created assistant is in the next list.
      createAssistant: vi.fn(async (body) => {
        const created = { id: `as${assistants.length + 1}`, ...(body as object) };
        assistants = [...assistants, created];
        return created;
      }),
      updateAssistant: vi.fn(),
      deleteAssistant: vi.fn(),
    });
    const updateChatGroup = vi.fn(async (id: unknown, input: { name: string }) => ({ id, name: input.name }) as ChatGroup);
    const groups = createChatGroupsModel({ cache, updateChatGroup } as unknown as ChatGroupsDeps);
    const chat = createChatModel({ groups, cache, getChatGroup: vi.fn(), getChatGroupSince: vi.fn(), getChatMembers: vi.fn() });
    const createChatGroup = vi.fn(async (input: { assistant_ids: unknown[] }) => ({ id: `chat${++chats}`, name: 'Quick chat', assistants: input.assistant_ids.map((id) => ({ id })) }) as ChatGroup);
    const warn = vi.fn();
    const quick = createQuickChat({ assistants: catalogue, groups, chat, createChatGroup, warn });
    return { quick, catalogue, groups, chat, createChatGroup, updateChatGroup, warn };
  }

  it('creates the assistant when none fits, then the chat, which joins the list waiting for its title', async () => {
    const s = setup([{ id: 'tutor', name: 'My tutor', prompt: 'Teach', neural_network_id: 2, settings: { model: 'gemini-3.5-flash' } }]);
    const id = await s.quick.startQuickChat(profile(null, null));
    expect(id).toBe('chat1');
    expect(s.createChatGroup).toHaveBeenCalledWith({ name: 'Quick chat', assistant_ids: ['as2'] }, { skipErrorToast: [400, 404, 422] });
    expect(s.catalogue.findAssistant('as2')).toMatchObject({ name: 'Quick Chat', prompt: '', settings: { max_tokens: 4096, temperature: 0.9 } });
    expect(s.groups.getChat('chat1')).not.toBeNull();
    // A second tap opens the chat still waiting for its title.
    expect(await s.quick.startQuickChat(profile(null, null))).toBe('chat1');
    expect(s.createChatGroup).toHaveBeenCalledTimes(1);
  });

  it('a saved choice that is gone warns and falls back; nothing offered warns and creates nothing', async () => {
    const s = setup();
    await s.quick.startQuickChat(profile(2, 'gemini-pro'));
    expect(s.warn).toHaveBeenCalledWith('Falling back to a default model', expect.any(String));
    const none = setup();
    none.catalogue.getAssistantsTypesCached = async () => [];
    expect(await none.quick.startQuickChat(null)).toBeNull();
    expect(none.warn).toHaveBeenCalledWith('Quick chat unavailable', expect.any(String));
    expect(none.createChatGroup).not.toHaveBeenCalled();
  });

  it('a refused chat (422) is tried once more with a fresh assistant, with notices', async () => {
    const s = setup([{ id: 'q-old', name: 'Quick Chat', prompt: '', neural_network_id: 2, settings: { model: 'gemini-3.5-flash' } }]);
    const refused = new AxiosError('422', 'ERR_BAD_REQUEST', undefined, {}, { status: 422, data: {} } as never);
    s.createChatGroup.mockRejectedValueOnce(refused);
    expect(await s.quick.startQuickChat(null)).toBe('chat1');
    expect(s.createChatGroup).toHaveBeenCalledTimes(2);
    expect(s.createChatGroup.mock.calls[1]).toHaveLength(1);
  });

  it('the first message names the chat, once, with its assistants', async () => {
    const s = setup();
    const id = (await s.quick.startQuickChat(null))!;
    expect(await s.quick.consumeQuickChatRename(id, 'Plan a trip to Lisbon')).toBe(true);
    expect(s.updateChatGroup).toHaveBeenCalledWith(id, { name: 'Plan Trip Lisbon', assistant_ids: ['as1'] });
    expect(s.groups.getChat(id)!.name).toBe('Plan Trip Lisbon');
    expect(await s.quick.consumeQuickChatRename(id, 'again')).toBe(false);
    expect(s.updateChatGroup).toHaveBeenCalledTimes(1);
  });
});
