/** Invitations into chats: the owner invites, the invited person joins on accepting. */
import { Hono } from 'hono';
import { type Deps, type Env, invalid, jsonBody, notFound, text } from '../http.ts';
import { peopleOf } from '../chat/model.ts';
import { requireUser } from './account.ts';

/** Invitations into chats: pending until the invited person accepts. */
export function chatInviteRoutes(deps: Deps) {
  const { chats, store, announce, present } = deps;
  const app = new Hono<Env>();
  app.use('/chat/*', requireUser(deps));
  app.use('/users/search', requireUser(deps));

  // People to invite, by nickname or name; a leading "@" is ignored, fewer than 2 characters find nobody.
  app.get('/users/search', (c) => {
    const q = (c.req.query('q') ?? '').trim().replace(/^@/, '').toLowerCase();
    if (q.length < 2) return c.json({ data: [] });
    const me = c.get('user').id;
    const found = [...store.users.values()].filter(
      (u) => u.id !== me && u.emailVerified && [u.nickname, `${u.firstName} ${u.lastName}`].some((v) => v.toLowerCase().includes(q)),
    );
    return c.json({ data: found.slice(0, 20).map((u) => ({ id: u.id, user_id: u.id, username: u.nickname, name: `${u.firstName} ${u.lastName}`.trim() })) });
  });
  /** chat id → invited user id → inviter */
  const invites = deps.chatInvites;

  app.get('/chat/group/invites', (c) => {
    const userId = c.get('user').id;
    const list: unknown[] = [];
    for (const [chatId, invited] of invites) {
      const chat = chats.chats.get(chatId);
      const inviter = invited.get(userId);
      if (chat && inviter !== undefined) list.push({ chat_id: chat.id, chat_name: chat.name, invited_by: store.users.get(inviter)?.nickname ?? null });
    }
    return c.json({ data: list });
  });

  app.post('/chat/group/:id/invite', async (c) => {
    const user = c.get('user');
    const chat = chats.chatFor(user.id, c.req.param('id'));
    if (!chat) return notFound(c, 'Chat not found.');
    if (chat.ownerId !== user.id || chat.isDm) return c.json({ message: 'Only the owner can invite people to this chat.' }, 403);
    const body = await jsonBody(c);
    const other = typeof body.email === 'string' ? store.findByEmail(body.email) : store.findByNickname(text(body.username).replace(/^@/, ''));
    if (!other || !other.emailVerified) return invalid(c, { username: ['No such user.'] });
    if (peopleOf(chat).includes(other.id)) return invalid(c, { username: ['Already a member of this chat.'] });
    let invited = invites.get(chat.id);
    if (!invited) invites.set(chat.id, (invited = new Map()));
    invited.set(other.id, user.id);
    announce.notify(other.id, 'chat_invite', {
      from_user: `${user.firstName} ${user.lastName}`.trim(),
      from_user_id: user.id,
      chat_uuid: chat.id,
      chat_name: chat.name,
      invite_pending: true,
    });
    return c.json({ status: 'success' });
  });

  for (const action of ['accept', 'decline'] as const) {
    app.post(`/chat/group/invites/:id/${action}`, (c) => {
      const user = c.get('user');
      const chat = chats.chats.get(c.req.param('id'));
      const inviter = invites.get(c.req.param('id'))?.get(user.id);
      if (!chat || inviter === undefined) return notFound(c, 'Invite not found.');
      invites.get(chat.id)!.delete(user.id);
      for (const n of deps.people.notificationsOf(user.id)) if (n.type === 'chat_invite' && n.data.chat_uuid === chat.id) n.data.invite_pending = false;
      const data = { from_user: `${user.firstName} ${user.lastName}`.trim(), from_user_id: user.id, chat_uuid: chat.id, chat_name: chat.name, context: 'chat' };
      if (action === 'accept') {
        chat.memberIds.push(user.id);
        chat.seenAt.set(user.id, chats.now());
        announce.chatAdded(chat, [user.id]);
        announce.notify(inviter, 'invite_accepted', data);
        return c.json({ status: 'success', data: present.listItem(chat, user.id) });
      }
      announce.notify(inviter, 'invite_declined', data);
      return c.json({ status: 'success' });
    });
  }

  return app;
}
