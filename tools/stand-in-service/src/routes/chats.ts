/**
 * Chats and their messages as each user sees them: the chat list, one chat with paging and
 * `/since`, members, creating, editing, pinning, leaving and forgetting a chat, mark seen, typing.
 */
import { Hono } from 'hono';
import { type Deps, type Env, invalid, jsonBody, notFound, queryInt, text } from '../http.ts';
import { requireUser } from './account.ts';

const MAX_PAGE = 200;
const MAX_DELETE_MINUTES = 1440;

export function chatRoutes(deps: Deps) {
  const { chats, present } = deps;
  const app = new Hono<Env>();
  const auth = requireUser(deps);
  app.use('/chat/*', auth);

  app.get('/chat/groups', (c) => {
    const me = c.get('user').id;
    return c.json({ status: 'success', data: chats.chatsOf(me).map((chat) => present.listItem(chat, me)) });
  });

  app.post('/chat/group/create', async (c) => {
    const me = c.get('user').id;
    const body = await jsonBody(c);
    const errors: Record<string, string[]> = {};
    const name = text(body.name).trim();
    if (!name) errors.name = ['The name field is required.'];
    const ids = body.assistant_ids ?? [];
    const assistants = Array.isArray(ids) ? ids.map((id) => chats.assistantFor(me, String(id))) : [undefined];
    if (assistants.some((a) => a === undefined)) errors.assistant_ids = ['Every assistant must be one of your assistants.'];
    const folderId = body.folder_id === undefined || body.folder_id === null || body.folder_id === '' ? null : String(body.folder_id);
    if (folderId !== null && chats.folders.get(folderId)?.ownerId !== me) errors.folder_id = ['The selected folder is invalid.'];
    const minutes = body.delete_after_minutes;
    if (minutes !== undefined && minutes !== null && (typeof minutes !== 'number' || !(minutes >= 1 && minutes <= MAX_DELETE_MINUTES))) {
      errors.delete_after_minutes = [`The auto-deletion time must be between 1 and ${MAX_DELETE_MINUTES} minutes.`];
    }
    if (Object.keys(errors).length) return invalid(c, errors);
    const chat = chats.createChat({
      name,
      ownerId: me,
      assistants: assistants.map((a) => ({ id: a!.id, state: 'active' as const })),
      deleteAt: typeof minutes === 'number' ? chats.now() + Math.round(minutes) * 60_000 : null,
    });
    if (folderId) chat.folderOf.set(me, folderId);
    deps.announce.chatAdded(chat, [me]);
    return c.json({ data: present.listItem(chat, me) }, 201);
  });

  for (const [action, pin] of [['pinned', true], ['unpinned', false]] as const) {
    app.get(`/chat/group/${action}/:id`, (c) => {
      const me = c.get('user').id;
      const chat = chats.chatFor(me, c.req.param('id'));
      if (!chat) return notFound(c, 'Chat not found.');
      if (pin) chat.pinnedAt.set(me, chats.now());
      else chat.pinnedAt.delete(me);
      return c.json({ data: present.listItem(chat, me) });
    });
  }

  app.delete('/chat/group/delete/:id', (c) => {
    const me = c.get('user').id;
    const chat = chats.chatFor(me, c.req.param('id'));
    if (!chat) return notFound(c, 'Chat not found.');
    if (chat.ownerId !== me) return c.json({ message: 'Only the owner can delete this chat.' }, 403);
    deps.generation.cancelChat(chat);
    chats.deleteChat(chat);
    deps.chatInvites.delete(chat.id);
    deps.announce.chatDeleted(chat, [chat.ownerId, ...chat.memberIds]);
    return c.json({ status: 'success' });
  });

  app.post('/chat/group/update/:id', async (c) => {
    const me = c.get('user').id;
    const chat = chats.chatFor(me, c.req.param('id'));
    if (!chat) return notFound(c, 'Chat not found.');
    if (chat.ownerId !== me || chat.isDm) return c.json({ message: 'Only the owner can edit this chat.' }, 403);
    const body = await jsonBody(c);
    const errors: Record<string, string[]> = {};
    const name = text(body.name).trim();
    if (!name) errors.name = ['The name field is required.'];
    const ids = body.assistant_ids;
    const assistants = ids === undefined ? null : Array.isArray(ids) ? ids.map((id) => chats.assistantFor(me, String(id))) : [undefined];
    if (assistants?.some((a) => a === undefined)) errors.assistant_ids = ['Every assistant must be one of your assistants.'];
    const folderId = body.folder_id === undefined ? undefined : body.folder_id === null || body.folder_id === '' ? null : String(body.folder_id);
    if (folderId && chats.folders.get(folderId)?.ownerId !== me) errors.folder_id = ['The selected folder is invalid.'];
    if (Object.keys(errors).length) return invalid(c, errors);
    chat.name = name;
    // Assistants that stay keep their state in the chat; an empty list leaves them as they are.
    if (assistants?.length) chat.assistants = assistants.map((a) => chat.assistants.find((x) => x.id === a!.id) ?? { id: a!.id, state: 'active' as const });
    if (folderId === null) chat.folderOf.delete(me);
    else if (folderId) chat.folderOf.set(me, folderId);
    return c.json({ data: present.listItem(chat, me) });
  });

  // Leaving ends the membership at once, so that forgetting a chat left before finds nothing (404).
  const leave = (userId: number, chatId: string) => {
    const chat = chats.chatFor(userId, chatId);
    if (!chat) return { status: 404 as const, message: 'Chat not found.' };
    if (chat.ownerId === userId) return { status: 403 as const, message: 'The owner deletes the chat instead.' };
    chat.memberIds = chat.memberIds.filter((id) => id !== userId);
    chat.folderOf.delete(userId);
    chat.pinnedAt.delete(userId);
    return { status: 200 as const, chat };
  };

  app.post('/chat/group/:id/leave', (c) => {
    const user = c.get('user');
    const outcome = leave(user.id, c.req.param('id'));
    if (outcome.status !== 200) return c.json({ message: outcome.message }, outcome.status);
    deps.announce.notify(outcome.chat.ownerId, 'member_left_chat', {
      from_user: `${user.firstName} ${user.lastName}`.trim(),
      from_user_id: user.id,
      chat_uuid: outcome.chat.id,
      chat_name: outcome.chat.name,
    });
    return c.json({ status: 'success' });
  });

  app.delete('/chat/group/:id/membership', (c) => {
    const outcome = leave(c.get('user').id, c.req.param('id'));
    if (outcome.status !== 200) return c.json({ message: outcome.message }, outcome.status);
    return c.json({ status: 'success' });
  });

  app.get('/chat/group/:id', (c) => {
    const me = c.get('user').id;
    const chat = chats.chatFor(me, c.req.param('id'));
    if (!chat) return notFound(c, 'Chat not found.');
    const limit = queryInt(c.req.query('limit'));
    if (limit !== undefined && !(limit >= 1 && limit <= MAX_PAGE)) return invalid(c, { limit: [`The limit must be between 1 and ${MAX_PAGE}.`] });
    const page = chats.page(chat, limit, c.req.query('before') || undefined);
    if (!page) return invalid(c, { before: ['The message to page before is not in this chat.'] });
    return c.json({ data: present.chatPayload(chat, me, page, deps.apiOrigin()) });
  });

  app.get('/chat/group/:id/since', (c) => {
    const me = c.get('user').id;
    const chat = chats.chatFor(me, c.req.param('id'));
    if (!chat) return notFound(c, 'Chat not found.');
    const after = c.req.query('after');
    if (!after) return invalid(c, { after: ['The after field is required.'] });
    const messages = chats.since(chat, after);
    if (!messages) return notFound(c, 'Message not found.');
    return c.json({ data: { messages: messages.map((m) => present.message(m, deps.apiOrigin())) } });
  });

  app.get('/chat/group/:id/members', (c) => {
    const me = c.get('user').id;
    const chat = chats.chatFor(me, c.req.param('id'));
    if (!chat) return notFound(c, 'Chat not found.');
    return c.json({ data: [chat.ownerId, ...chat.memberIds].map((id) => present.member(chat, id)) });
  });

  app.post('/chat/group/:id/typing', (c) => {
    const chat = chats.chatFor(c.get('user').id, c.req.param('id'));
    if (!chat) return notFound(c, 'Chat not found.');
    deps.announce.typing(chat, c.get('user'));
    return c.json({ status: 'success' });
  });

  return app;
}

/** The few routes the service has under "/api/v2". */
export function chatRoutesV2(deps: Deps) {
  const { chats } = deps;
  const app = new Hono<Env>();
  app.use('/chat/*', requireUser(deps));

  app.post('/chat/group/:id/seen', (c) => {
    const me = c.get('user');
    const chat = chats.chatFor(me.id, c.req.param('id'));
    if (!chat) return notFound(c, 'Chat not found.');
    chats.markSeen(chat, me.id);
    deps.announce.seen(chat, me);
    return c.json({ status: 'success' });
  });

  return app;
}
