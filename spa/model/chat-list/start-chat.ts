/**
 * Starting a chat in one step: with chosen assistants (a new chat, named after them, that the first
 * message renames) or with a person (their direct chat). Yields the chat's id for the caller to
 * open; null when the service refused (its notice says why).
 */
import { createChatGroup } from '../../api/chats';
import { openDmWithContact } from '../../api/contacts';
import { idText, type AssistantRecord, type ChatGroup, type Id } from '../../api/chat-records';
import { t } from '../../lib/i18n';
import { ChatGroupsModel } from '@/model/chat-list/groups';

/** Longest name given to a new chat before its first message names it. */
const NAME_MAX = 60;

export function chatNameFor(assistants: readonly Pick<AssistantRecord, 'name'>[]): string {
  const name = assistants
    .map((a) => (typeof a.name === 'string' ? a.name.trim() : ''))
    .filter(Boolean)
    .join(', ');
  return name.length > NAME_MAX ? `${name.slice(0, NAME_MAX - 1).trimEnd()}…` : name;
}

export interface StartChatDeps {
  createChatGroup: typeof createChatGroup;
  openDmWithContact: typeof openDmWithContact;
  groups: { pushGroupFromCreate(chat: ChatGroup): void; refreshChatGroupsFromServer(): Promise<unknown> };
  /** The fallback name when no assistant has one. */
  defaultName: () => string;
}

export function createStartChat(deps: StartChatDeps) {
  return {
    async withAssistants(assistants: readonly AssistantRecord[]): Promise<string | null> {
      if (assistants.length === 0) return null;
      try {
        const chat = await deps.createChatGroup({ name: chatNameFor(assistants) || deps.defaultName(), assistant_ids: assistants.map((a) => a.id) });
        const id = idText(chat.id) ?? idText(chat.uuid);
        if (id === null) return null;
        deps.groups.pushGroupFromCreate({ ...chat, id });
        return id;
      } catch {
        return null;
      }
    },

    async withPerson(userId: Id): Promise<string | null> {
      try {
        const chat = await deps.openDmWithContact(userId);
        const id = idText(chat.id) ?? idText(chat.uuid);
        if (id === null) return null;
        // A direct chat may exist already; the list learns it either way.
        void deps.groups.refreshChatGroupsFromServer();
        return id;
      } catch {
        return null;
      }
    },
  };
}

export const StartChat = createStartChat({
  createChatGroup,
  openDmWithContact,
  groups: ChatGroupsModel,
  defaultName: () => t('chat_list.new_chat_name'),
});
