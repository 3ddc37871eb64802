/**
 * Sending a message, regenerating answers, and the answers that a desktop client writes with a
 * local model. A send is stored and its answers start before the route answers, so a client that
 * gave up waiting finds the message when it asks again; the client message id makes a repeated send
 * answer with what the first one stored instead of storing it twice.
 */
import { setTimeout as sleep } from 'node:timers/promises';
import { Hono, type Context } from 'hono';
import { type Deps, type Env, invalid, jsonBody, notFound, text } from '../http.ts';
import type { Answer, Assistant, Block, Chat, MessageType } from '../chat/model.ts';
import { isMessageType, isPending } from '../chat/model.ts';
import { requireUser } from './account.ts';

const MAX_CLIENT_ID_LENGTH = 100;
const MAX_MESSAGE_LENGTH = 100_000;

function stringList(value: unknown): string[] | null {
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value)) return null;
  return value.every((v) => typeof v === 'string' || typeof v === 'number') ? value.map(String) : null;
}

export function sendingRoutes(deps: Deps) {
  const { chats, present, generation, faults } = deps;
  const app = new Hono<Env>();
  app.use('/chat/*', requireUser(deps));

  /** The chat's active assistants among `ids`, or the ids that are not. */
  const chatAssistants = (chat: Chat, ids: string[]): { assistants: Assistant[]; unknown: string[] } => {
    const assistants: Assistant[] = [];
    const unknown: string[] = [];
    for (const id of new Set(ids)) {
      const entry = chat.assistants.find((a) => a.id === id && a.state === 'active');
      const assistant = entry && chats.assistants.get(id);
      if (assistant && assistant.deletedAt === null) assistants.push(assistant);
      else unknown.push(id);
    }
    return { assistants, unknown };
  };

  const sendAnswer = (c: Context<Env>, chat: Chat, block: Block) => {
    const origin = deps.apiOrigin();
    if (!chats.hasActiveAssistants(chat)) {
      return c.json({ data: { message_hash: block.hash, message_id: block.question.id, user_message_id: block.question.id } });
    }
    return c.json({ data: [present.question(block.question, origin), ...block.answers.map((a) => present.answer(a))] });
  };

  app.post('/chat/group/send/:id', async (c) => {
    const me = c.get('user');
    const chat = chats.chatFor(me.id, c.req.param('id'));
    if (!chat) return notFound(c, 'Chat not found.');
    if (chat.readOnly) return c.json({ message: 'You cannot send messages in this chat.' }, 403);
    const body = await jsonBody(c);

    const clientId = body.client_message_id;
    if (clientId !== undefined && (typeof clientId !== 'string' || !clientId || clientId.length > MAX_CLIENT_ID_LENGTH)) {
      return invalid(c, { client_message_id: [`The client message id must be a text of 1 to ${MAX_CLIENT_ID_LENGTH} characters.`] });
    }
    const dedupeKey = typeof clientId === 'string' ? `${me.id}:${clientId}` : null;
    const earlier = dedupeKey ? chats.findBlock(chat.clientMessageIds.get(dedupeKey) ?? '') : undefined;
    if (earlier) return sendAnswer(c, chat, earlier.block);

    const errors: Record<string, string[]> = {};
    const message = text(body.message).trim();
    if (message.length > MAX_MESSAGE_LENGTH) errors.message = [`The message may not be longer than ${MAX_MESSAGE_LENGTH} characters.`];
    const messageType: MessageType | null = body.message_type === undefined ? 'text_to_text' : isMessageType(body.message_type) ? body.message_type : null;
    if (!messageType) errors.message_type = ['The selected message type is invalid.'];
    const assistantIds = stringList(body.assistant_ids);
    const addressed = assistantIds ? chatAssistants(chat, assistantIds) : null;
    if (!addressed) errors.assistant_ids = ['The assistant ids must be a list.'];
    else if (addressed.unknown.length) errors.assistant_ids = [`Not an active assistant of this chat: ${addressed.unknown.join(', ')}.`];
    const fileIds = stringList(body.file_ids);
    if (!fileIds || fileIds.some((id) => chats.files.get(id)?.ownerId !== me.id)) errors.file_ids = ['Every file must be one of your uploaded files.'];
    const selected = stringList(body.selected_message_uuids);
    const known = (id: string) => chat.blocks.some((b) => b.question.id === id || b.answers.some((a) => a.id === id || String(a.networkResponseId) === id));
    if (!selected || !selected.every(known)) errors.selected_message_uuids = ['Every quoted message must be a message of this chat.'];
    if (!message && !fileIds?.length) errors.message = ['Write a message or attach a file.'];
    if (Object.keys(errors).length) return invalid(c, errors);

    const recipients = addressed!.assistants.length ? addressed!.assistants : chats.answeringAssistants(chat, messageType!);
    if (chats.hasActiveAssistants(chat) && recipients.length === 0) return invalid(c, { message_type: [`No assistant of this chat accepts ${messageType} messages.`] });

    const block = chats.addBlock(chat, { authorId: me.id, text: message, messageType: messageType!, fileIds: fileIds!, selectedMessageIds: selected! });
    if (dedupeKey) chat.clientMessageIds.set(dedupeKey, block.hash);
    chats.markSeen(chat, me.id);
    deps.announce.message(chat, block);
    const context = { supportsLocal: body.supports_local_llm === true, webSearch: body.web_search === true, regenerate: false };
    for (const assistant of recipients) generation.start(chat, block, chats.addAnswer(chat, block, assistant), assistant, context);

    const delay = faults.takeSendDelay();
    if (delay > 0) await sleep(delay);
    return sendAnswer(c, chat, block);
  });

  const regenerate = (chat: Chat, block: Block, assistants: Assistant[]): Answer[] => {
    const context = { supportsLocal: true, webSearch: false, regenerate: true };
    return assistants.map((assistant) => {
      const old = block.answers.find((a) => a.assistantId === assistant.id);
      if (old) generation.cancel(old.id);
      const answer = chats.addAnswer(chat, block, assistant);
      generation.start(chat, block, answer, assistant, context);
      return answer;
    });
  };

  app.get('/chat/group/network-response/regen/:id', (c) => {
    const me = c.get('user').id;
    const found = chats.findAnswer(c.req.param('id'));
    if (!found || !chats.chatFor(me, found.chat.id)) return notFound(c, 'Answer not found.');
    const { assistants, unknown } = chatAssistants(found.chat, [found.answer.assistantId]);
    if (unknown.length) return invalid(c, { assistant_id: ['The assistant of this answer is no longer active in the chat.'] });
    const [answer] = regenerate(found.chat, found.block, assistants);
    return c.json({ data: present.answer(answer!) });
  });

  app.get('/chat/group/user-message/regen/:id', (c) => {
    const me = c.get('user').id;
    const chat = [...chats.chatsOf(me)].find((ch) => chats.findQuestion(ch, c.req.param('id')));
    const block = chat && chats.findQuestion(chat, c.req.param('id'));
    if (!chat || !block) return notFound(c, 'Message not found.');
    // Either one comma-separated value or the parameter repeated (with or without "[]").
    const requested = [...c.req.queries('assistant_ids') ?? [], ...c.req.queries('assistant_ids[]') ?? []].flatMap((v) => v.split(',')).map((v) => v.trim()).filter(Boolean);
    const answered = block.answers.map((a) => a.assistantId);
    const { assistants, unknown } = chatAssistants(chat, requested.length ? requested : answered);
    if (requested.length && unknown.length) return invalid(c, { assistant_ids: [`Not an active assistant of this chat: ${unknown.join(', ')}.`] });
    const targets = assistants.length ? assistants : chats.answeringAssistants(chat, block.question.messageType);
    return c.json({ data: regenerate(chat, block, targets).map((a) => present.answer(a)) });
  });

  return app;
}

export interface LocalCompletion {
  uuid: string;
  response: string;
  local_model_id: string | null;
  tokens_used: number | null;
  error: string | null;
  at: string;
}

/** POST /api/v2/network-response/{uuid}/complete-local: the asker's desktop client hands in a local answer. */
export function localAnswerRoutes(deps: Deps, received: LocalCompletion[]) {
  const { chats, generation } = deps;
  const app = new Hono<Env>();
  app.use('/network-response/*', requireUser(deps));

  app.post('/network-response/:uuid/complete-local', async (c) => {
    const me = c.get('user').id;
    const found = chats.findAnswer(c.req.param('uuid'));
    if (!found || !chats.chatFor(me, found.chat.id)) return notFound(c, 'Answer not found.');
    const { chat, block, answer } = found;
    const assistant = chats.assistants.get(answer.assistantId);
    if (!assistant?.settings.local_model_id) return c.json({ message: 'This answer is not produced by a local model.' }, 422);
    // Only the client of the person who asked runs the local job.
    if (block.question.authorId !== me) return c.json({ message: 'Only the sender of the message can hand in its local answer.' }, 403);
    if (!isPending(answer)) return c.json({ message: 'This answer is already complete.' }, 409);

    const body = await jsonBody(c);
    const errors: Record<string, string[]> = {};
    if (body.response !== undefined && typeof body.response !== 'string') errors.response = ['The response must be a text.'];
    const tokens = body.tokens_used;
    if (tokens !== undefined && (typeof tokens !== 'number' || !Number.isInteger(tokens) || tokens < 0)) errors.tokens_used = ['The tokens used must be a whole number.'];
    if (body.local_model_id !== undefined && typeof body.local_model_id !== 'string') errors.local_model_id = ['The local model id must be a text.'];
    if (body.error !== undefined && body.error !== null && typeof body.error !== 'string') errors.error = ['The error must be a text.'];
    if (Object.keys(errors).length) return invalid(c, errors);

    const error = typeof body.error === 'string' && body.error.trim() ? body.error.trim() : null;
    const response = text(body.response);
    received.push({
      uuid: answer.id,
      response,
      local_model_id: typeof body.local_model_id === 'string' ? body.local_model_id : null,
      tokens_used: typeof tokens === 'number' ? tokens : null,
      error,
      at: new Date(chats.now()).toISOString(),
    });
    generation.completeLocal(chat, block, answer, { response, error });
    return c.json({ data: deps.present.answer(answer) });
  });

  return app;
}
