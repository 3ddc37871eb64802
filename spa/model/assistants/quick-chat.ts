/**
 * Quick chat: one tap creates a chat with a ready assistant on the user's quick-chat model (or a
 * default one), and the chat's first message gives it a title.
 */
import type { ChatModelSpec, NeuralNetwork } from '@/api/assistants';
import { createChatGroup } from '@/api/chats';
import { failureOf } from '@/api/auth-errors';
import { idText, sameId, type AssistantRecord, type ChatGroup, type Id } from '@/api/chat-records';
import type { Profile } from '@/api/profile';
import { t } from '@/lib/i18n';
import { toast } from '@/lib/toast';
import { onUserDataCleared } from '@/lib/user-data';
import { chatModelsOf, DEFAULT_MAX_TOKENS } from './assistant-form';
import { UserAssistantsModel, type AssistantsModelApi } from './assistants';
import { ChatModel, type ChatModelApi } from '@/model/chat/chat';
import { ChatGroupsModel, type ChatGroupsModelApi } from '@/model/chat-list/groups';

export const QUICK_CHAT_DEFAULT_MODEL_ID = 'gemini-3.5-flash';
export const QUICK_CHAT_DEFAULT_NETWORK = 'gemini';
export const QUICK_CHAT_ASSISTANT_NAME = 'Quick Chat';
export const QUICK_CHAT_NAME = 'Quick chat';
const TITLE_MAX = 40;

const STOP_WORDS = new Set(
  (
    'a an and are as at be but by can could did do does for from give have help how i in is it its make me my of on or our ' +
    'please show some tell that the their them these this those to us was we were what when where which who why will with ' +
    'would you your'
  ).split(' '),
);

/** A chat title from its first message: up to four meaningful words, capitalised, at most 40 characters. */
export function deriveQuickChatTitle(message: string): string {
  const words = message
    .replace(/[?!.,:;"'`()[\]{}<>]/g, ' ')
    .replace(/\s+/g, ' ')
    .trim()
    .split(' ')
    .filter(Boolean);
  const meaningful = words.filter((w) => w.length > 1 && !STOP_WORDS.has(w.toLowerCase())).slice(0, 4);
  const chosen = meaningful.length > 0 ? meaningful : words.slice(0, 4);
  const title = chosen.map((w) => w.charAt(0).toUpperCase() + w.slice(1).toLowerCase()).join(' ');
  return title.length > TITLE_MAX ? `${title.slice(0, TITLE_MAX - 1).trimEnd()}…` : title;
}

export interface QuickChatTarget {
  network: NeuralNetwork;
  model: ChatModelSpec;
  /** Not the user's chosen model. */
  fallback: boolean;
}

function offeredModel(network: NeuralNetwork, modelId: string): ChatModelSpec | null {
  return chatModelsOf(network).find((m) => m.model === modelId) ?? null;
}

export function resolveQuickChatTarget(profile: Pick<Profile, 'quick_chat_neural_network_id' | 'quick_chat_model'> | null, networks: readonly NeuralNetwork[]): QuickChatTarget | null {
  const chosenNetwork = profile?.quick_chat_neural_network_id;
  const chosenModel = profile?.quick_chat_model;
  if (chosenNetwork != null && chosenModel) {
    const network = networks.find((n) => sameId(n.id, chosenNetwork));
    const model = network ? offeredModel(network, chosenModel) : null;
    if (network && model) return { network, model, fallback: false };
  }
  const gemini = networks.find((n) => n.sys_name === QUICK_CHAT_DEFAULT_NETWORK);
  const geminiModel = gemini ? offeredModel(gemini, QUICK_CHAT_DEFAULT_MODEL_ID) : null;
  if (gemini && geminiModel) return { network: gemini, model: geminiModel, fallback: true };
  for (const network of networks) {
    const first = chatModelsOf(network)[0];
    if (first?.model) return { network, model: first, fallback: true };
  }
  return null;
}

/**
 * An assistant that quick chat may reuse: one made for it (its name, no instructions) on the same
 * network and model. An assistant the user set up for something else is never taken over.
 */
export function findQuickChatAssistant(assistants: readonly AssistantRecord[], target: QuickChatTarget): AssistantRecord | null {
  return (
    assistants.find(
      (a) =>
        sameId(a.neural_network_id, target.network.id) &&
        a.settings?.model === target.model.model &&
        a.name === QUICK_CHAT_ASSISTANT_NAME &&
        (a.prompt ?? '').trim() === '' &&
        (a.prompt_file ?? null) === null &&
        !a.deleted_at,
    ) ?? null
  );
}

export function quickChatAssistantBody(target: QuickChatTarget): Record<string, unknown> {
  const ceiling = target.model.max_tokens;
  const temperature = target.model.temperature;
  return {
    name: QUICK_CHAT_ASSISTANT_NAME,
    prompt: '',
    folder_id: null,
    neural_network_id: target.network.id,
    settings: {
      model: target.model.model,
      max_tokens: typeof ceiling === 'number' && ceiling > 0 ? Math.min(ceiling, DEFAULT_MAX_TOKENS) : DEFAULT_MAX_TOKENS,
      temperature:
        typeof temperature === 'number' ? temperature : typeof temperature?.default === 'number' ? temperature.default : 1,
      allowed_message_types: target.model.allowed_message_types?.length ? target.model.allowed_message_types : ['text_to_text'],
    },
  };
}

export interface QuickChatDeps {
  assistants: AssistantsModelApi;
  groups: ChatGroupsModelApi;
  chat: ChatModelApi;
  createChatGroup: typeof createChatGroup;
  warn: (title: string, description: string) => void;
}

export function createQuickChat(deps: QuickChatDeps) {
  /** Chats created by quick chat whose first message has not named them yet. */
  const awaitingTitle = new Set<string>();
  let prepared: { key: string; run: Promise<{ target: QuickChatTarget; assistant: AssistantRecord } | null> } | null = null;

  async function findOrCreateAssistant(target: QuickChatTarget): Promise<AssistantRecord | null> {
    const found = findQuickChatAssistant(await deps.assistants.ensureUserAssistants(), target);
    if (found) return found;
    const created = await deps.assistants.createAssistantOnServer(quickChatAssistantBody(target));
    if (created) void deps.assistants.refreshUserAssistants().catch(() => undefined);
    return created;
  }

  async function resolve(profile: Profile | null) {
    const target = resolveQuickChatTarget(profile, await deps.assistants.getAssistantsTypesCached());
    if (!target) return null;
    const assistant = await findOrCreateAssistant(target);
    return assistant ? { target, assistant } : null;
  }

  const quick = {
    /** Resolves target and assistant ahead of the tap, once per user, network and model. */
    prepareQuickChat(profile: Profile | null) {
      const key = [idText(profile?.id), idText(profile?.quick_chat_neural_network_id), profile?.quick_chat_model ?? ''].join('|');
      if (prepared?.key !== key) {
        const run = resolve(profile).catch(() => null);
        prepared = { key, run };
      }
      return prepared.run;
    },

    /** Creates (or reopens) a quick chat; yields its id for the caller to open, or null. */
    async startQuickChat(profile: Profile | null): Promise<string | null> {
      for (const id of awaitingTitle) if (deps.groups.getChat(id)) return id;
      let ready = await quick.prepareQuickChat(profile);
      if (!ready) {
        prepared = null;
        deps.warn(t('assistants.quick_chat_unavailable_title'), t('assistants.quick_chat_unavailable_body'));
        return null;
      }
      const hadChoice = profile?.quick_chat_neural_network_id != null && !!profile?.quick_chat_model;
      if (ready.target.fallback && hadChoice) {
        deps.warn(t('assistants.quick_chat_fallback_title'), t('assistants.quick_chat_fallback_body'));
      }
      let chat: ChatGroup;
      try {
        chat = await deps.createChatGroup({ name: QUICK_CHAT_NAME, assistant_ids: [ready.assistant.id] }, { skipErrorToast: [400, 404, 422] });
      } catch (error) {
        const status = failureOf(error).status;
        if (status !== 400 && status !== 404 && status !== 422) return null;
        // The prepared assistant may be gone: find or make one again, and try once more with notices.
        prepared = null;
        await deps.assistants.refreshUserAssistants().catch(() => undefined);
        ready = await quick.prepareQuickChat(profile);
        if (!ready) return null;
        try {
          chat = await deps.createChatGroup({ name: QUICK_CHAT_NAME, assistant_ids: [ready.assistant.id] });
        } catch {
          return null;
        }
      }
      const id = idText(chat.id) ?? idText(chat.uuid);
      if (id === null) return null;
      deps.groups.pushGroupFromCreate({ ...chat, id });
      awaitingTitle.add(id);
      return id;
    },

    isAwaitingTitle(chatId: Id): boolean {
      return awaitingTitle.has(String(chatId));
    },

    /**
     * After the first successful send in a quick chat: names the chat after the message. Nothing
     * happens for other chats, without assistants, or when the message gives no title.
     */
    async consumeQuickChatRename(chatId: Id, message: string): Promise<boolean> {
      const id = String(chatId);
      if (!awaitingTitle.delete(id)) return false;
      const title = deriveQuickChatTitle(message);
      const open = deps.chat.store.getState();
      const pool = sameId(open.group_id, id) ? open.assistants : (deps.groups.getChat(id)?.assistants ?? []);
      const living = pool.filter((a) => !a.deleted_at && (a.status?.sys_name ?? '') !== 'deleted');
      if (title === '' || living.length === 0) return false;
      const updated = await deps.groups.updateGroupFromServer(id, { name: title, assistant_ids: living.map((a) => a.id) });
      if (!updated) return false;
      deps.chat.applyGroupRenameIfCurrent(id, title);
      return true;
    },

    reset(): void {
      awaitingTitle.clear();
      prepared = null;
    },
  };
  return quick;
}

export const QuickChat = createQuickChat({
  assistants: UserAssistantsModel,
  groups: ChatGroupsModel,
  chat: ChatModel,
  createChatGroup,
  warn: (title, description) => toast.warning(title, description),
});
onUserDataCleared(() => QuickChat.reset());
