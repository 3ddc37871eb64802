import { describe, expect, it } from 'vitest';
import type { AssistantRecord, ChatMember, MessageType } from '@/api/chat-records';
import { applyMention, findMentions, mentionCandidates, mentionQueryAt, workOutRecipients } from './mentions';

const nova: AssistantRecord = { id: 'n', name: 'Nova Writer', allowed_message_types: ['text_to_text'] };
const echo: AssistantRecord = { id: 'e', name: 'Echo', sys_name: 'echo_bot', allowed_message_types: ['text_to_text'] };
const painter: AssistantRecord = { id: 'p', name: 'Painter', allowed_message_types: ['text_to_image', 'image_to_image'] };
const seer: AssistantRecord = { id: 's', name: 'Seer', allowed_message_types: ['image_to_text'] };
const gone: AssistantRecord = { id: 'g', name: 'Gone', allowed_message_types: ['text_to_text'], status: { sys_name: 'deleted' } };
const all = [nova, echo, painter, seer, gone];

describe('recipients of a send', () => {
  it.each<[string, string, { type?: MessageType; image?: boolean; master?: boolean }, string[], string, MessageType]>([
    ['a mention in lower case of a name with capitals', '@nova_writer please summarise', {}, ['n'], 'please summarise', 'text_to_text'],
    ['a handle compared ignoring case', 'Hi @ECHO_BOT', {}, ['e'], 'Hi', 'text_to_text'],
    ['no mention sends no list', 'just text', {}, [], 'just text', 'text_to_text'],
    ['an e-mail address is no mention', 'write to ada@echo_bot.test', {}, [], 'write to ada@echo_bot.test', 'text_to_text'],
    ['first mention order, each once', '@echo_bot and @nova_writer and @echo_bot', {}, ['e', 'n'], 'and  and', 'text_to_text'],
    ['a mention after a line break', 'first line\n@echo_bot second', {}, ['e'], 'first line\n second', 'text_to_text'],
    ['an unknown handle stays in the text', '@nobody hi', {}, [], '@nobody hi', 'text_to_text'],
    ['a deleted assistant is not addressed', '@gone hi', {}, [], '@gone hi', 'text_to_text'],
    ['an image assistant is added by its mention', '@painter a cat', {}, ['p'], 'a cat', 'text_to_text'],
    ['with an image, an editor gets image_to_image', '@painter brighter', { image: true }, ['p'], 'brighter', 'image_to_image'],
    ['with an image, a describer gets image_to_text', '@seer what is this', { image: true }, ['s'], 'what is this', 'image_to_text'],
    ['a master chat sends the text as it is', '  @echo_bot hi  ', { master: true }, [], '@echo_bot hi', 'text_to_text'],
  ])('%s', (_name, text, opts, ids, message, type) => {
    const result = workOutRecipients({
      text,
      assistants: all,
      messageType: opts.type ?? 'text_to_text',
      imageInvolved: opts.image ?? false,
      isMasterChat: opts.master ?? false,
    });
    expect(result).toEqual({ assistantIds: ids, message, messageType: type });
  });

  it('finds mentions only at the start or after white space', () => {
    expect(findMentions('@a b@c\t@d_1 (@e)').map((m) => m.name)).toEqual(['a', 'd_1']);
  });
});

describe('the "@" picker', () => {
  const members: ChatMember[] = [
    { user_id: 1, username: 'ada', name: 'Ada Lovelace' },
    { user_id: 2, username: 'tess', name: 'Tess Ocean' },
  ];
  const pick = (text: string, cursor = text.length, extra: { shared?: boolean; image?: boolean } = {}) => {
    const query = mentionQueryAt(text, cursor);
    if (!query) return null;
    return mentionCandidates({
      text,
      query,
      assistants: all,
      members,
      messageType: 'text_to_text',
      imageInvolved: extra.image ?? false,
      isSharedChat: extra.shared ?? false,
      ownUsername: 'ada',
    }).map((c) => c.handle);
  };

  it.each<[string, string, number | undefined, { shared?: boolean; image?: boolean }, string[] | null]>([
    ['an "@" at the start lists the allowed assistants', '@', undefined, {}, ['nova_writer', 'echo_bot', 'painter']],
    ['the search narrows by handle, ignoring case', 'hi @EC', undefined, {}, ['echo_bot']],
    ['an image in play adds the image readers', '@', undefined, { image: true }, ['nova_writer', 'echo_bot', 'painter', 'seer']],
    ['an assistant mentioned elsewhere is left out', '@echo_bot then @', undefined, {}, ['nova_writer', 'painter']],
    ['shared chats add members but not the user', '@', undefined, { shared: true }, ['nova_writer', 'echo_bot', 'painter', 'tess']],
    ['members match by name too', '@ocean', undefined, { shared: true }, ['tess']],
    ['inside a word nothing opens', 'mail@ec', undefined, {}, null],
    ['a cursor before the "@" closes the list', '@ec', 0, {}, null],
  ])('%s', (_name, text, cursor, extra, handles) => {
    expect(pick(text, cursor, extra)).toEqual(handles);
  });

  it('picking replaces "@" and the search with the handle and a blank', () => {
    const text = 'ask @ec about it';
    const query = mentionQueryAt(text, 7)!;
    expect(applyMention(text, query, 'echo_bot')).toEqual({ text: 'ask @echo_bot  about it', cursor: 14 });
  });
});
