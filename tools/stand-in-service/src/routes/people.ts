/** Notifications and their mutes, presence and contacts. */
import { Hono, type Context } from 'hono';
import { EMAIL_PATTERN, type Deps, type Env, invalid, jsonBody, notFound, queryInt, text } from '../http.ts';
import { notificationRecord } from '../chat/announce.ts';
import { LAST_SEEN_VISIBILITY, NOTIFICATION_CATEGORIES, PRESENCE_STATUSES, type NotificationCategory } from '../chat/people.ts';
import { peopleOf } from '../chat/model.ts';
import type { User } from '../store.ts';
import { requireUser } from './account.ts';

const NOTIFICATIONS_PER_PAGE = 20;
const MAX_CUSTOM_TEXT = 100;

export function peopleRoutes(deps: Deps) {
  const { chats, people, events, announce, store, present } = deps;
  const app = new Hono<Env>();
  for (const prefix of ['/notifications', '/notifications/*', '/push-subs', '/push-subs/*', '/presence', '/presence/*', '/contacts', '/contacts/*']) {
    app.use(prefix, requireUser(deps));
  }
  const me = (c: Context<Env>) => c.get('user');

  // --- notifications ------------------------------------------------------------------------

  const unreadOf = (userId: number) => people.notificationsOf(userId).filter((n) => !n.isRead).length;

  app.get('/notifications', (c) => {
    const page = Math.max(1, queryInt(c.req.query('page')) || 1);
    const all = people.notificationsOf(me(c).id);
    const slice = all.slice((page - 1) * NOTIFICATIONS_PER_PAGE, page * NOTIFICATIONS_PER_PAGE);
    const lastPage = Math.max(1, Math.ceil(all.length / NOTIFICATIONS_PER_PAGE));
    return c.json({
      data: slice.map(notificationRecord),
      unread_count: unreadOf(me(c).id),
      pagination: { current_page: page, per_page: NOTIFICATIONS_PER_PAGE, total: all.length, last_page: lastPage, has_more_pages: page < lastPage },
    });
  });

  app.get('/notifications/count', (c) => c.json({ count: unreadOf(me(c).id) }));

  app.patch('/notifications/read-all', (c) => {
    const userId = me(c).id;
    for (const n of people.notificationsOf(userId)) n.isRead = true;
    events.publish(userId, { type: 'notification_read_all' });
    return c.json({ status: 'success' });
  });

  app.patch('/notifications/:id/read', (c) => {
    const userId = me(c).id;
    const notification = people.notificationsOf(userId).find((n) => String(n.id) === c.req.param('id'));
    if (!notification) return notFound(c, 'Notification not found.');
    if (!notification.isRead) {
      notification.isRead = true;
      events.publish(userId, { type: 'notification_read', id: notification.id });
    }
    return c.json({ status: 'success' });
  });

  app.get('/notifications/preferences', (c) => {
    const muted = people.muted.get(me(c).id) ?? new Set();
    return c.json({ preferences: NOTIFICATION_CATEGORIES.map((category) => ({ category, is_muted: muted.has(category) })) });
  });

  app.patch('/notifications/preferences/:category', async (c) => {
    const category = c.req.param('category') as NotificationCategory;
    if (!NOTIFICATION_CATEGORIES.includes(category)) return notFound(c, 'Unknown category.');
    const isMuted = (await jsonBody(c)).is_muted;
    if (typeof isMuted !== 'boolean') return invalid(c, { is_muted: ['The is_muted field must be true or false.'] });
    let muted = people.muted.get(me(c).id);
    if (!muted) people.muted.set(me(c).id, (muted = new Set()));
    if (isMuted) muted.add(category);
    else muted.delete(category);
    return c.json({ status: 'success' });
  });

  // The stand-in has no push service: an empty key tells the client not to subscribe.
  app.post('/notifications/device-token', (c) => c.json({ status: 'success' }));
  app.get('/push-subs/vapid-public-key', (c) => c.json({ public_key: '' }));
  app.post('/push-subs', (c) => c.json({ status: 'success' }));
  app.delete('/push-subs', (c) => c.json({ status: 'success' }));

  // --- presence -----------------------------------------------------------------------------

  const ownPresence = (user: User) => {
    const p = people.presenceOf(user.id);
    return {
      status: people.shownStatus(user.id),
      manual_status: p.manual,
      last_seen_visibility: p.lastSeenVisibility,
      custom_emoji: p.customEmoji,
      custom_text: p.customText,
      in_call: p.inCall,
    };
  };

  app.get('/presence', (c) => c.json({ data: ownPresence(me(c)) }));

  app.put('/presence', async (c) => {
    const user = me(c);
    const body = await jsonBody(c);
    const errors: Record<string, string[]> = {};
    const statuses: readonly string[] = [...PRESENCE_STATUSES.filter((s) => s !== 'offline'), 'auto'];
    if (body.status !== undefined && !statuses.includes(String(body.status))) errors.status = [`The status must be one of ${statuses.join(', ')}.`];
    if (body.last_seen_visibility !== undefined && !(LAST_SEEN_VISIBILITY as readonly string[]).includes(String(body.last_seen_visibility))) {
      errors.last_seen_visibility = [`Choose one of ${LAST_SEEN_VISIBILITY.join(', ')}.`];
    }
    for (const key of ['custom_emoji', 'custom_text'] as const) {
      if (body[key] !== undefined && body[key] !== null && (typeof body[key] !== 'string' || (body[key] as string).length > MAX_CUSTOM_TEXT)) {
        errors[key] = [`At most ${MAX_CUSTOM_TEXT} characters.`];
      }
    }
    if (Object.keys(errors).length) return invalid(c, errors);
    const p = people.presenceOf(user.id);
    if (body.status !== undefined) p.manual = body.status as typeof p.manual;
    if (body.last_seen_visibility !== undefined) p.lastSeenVisibility = body.last_seen_visibility as typeof p.lastSeenVisibility;
    if (body.custom_emoji !== undefined) p.customEmoji = text(body.custom_emoji) || null;
    if (body.custom_text !== undefined) p.customText = text(body.custom_text) || null;
    announce.presence(user.id);
    return c.json({ data: ownPresence(user) });
  });

  app.post('/presence/heartbeat', async (c) => {
    const user = me(c);
    const state = (await jsonBody(c)).state;
    if (state !== 'online' && state !== 'away') return invalid(c, { state: ['The state must be online or away.'] });
    const p = people.presenceOf(user.id);
    const before = people.shownStatus(user.id);
    p.activity = state;
    p.lastSeenAt = chats.now();
    if (people.shownStatus(user.id) !== before) announce.presence(user.id);
    return c.json({ status: 'success' });
  });

  // --- contacts -----------------------------------------------------------------------------

  const contactRecord = (viewer: User, other: User, chatId?: string) => {
    const entry = people.contactsOf(viewer.id).get(other.id);
    const chat = chatId ? chats.chatFor(viewer.id, chatId) : undefined;
    const { user_id: _, ...presence } = announce.presenceRecord(other.id, viewer.id);
    return {
      user_id: other.id,
      name: `${other.firstName} ${other.lastName}`.trim(),
      username: other.nickname,
      is_favorite: entry?.favorite ?? false,
      from_chat: chat ? peopleOf(chat).includes(other.id) : false,
      request_incoming: people.requests.has(`${other.id}:${viewer.id}`),
      request_outgoing: people.requests.has(`${viewer.id}:${other.id}`),
      ...presence,
    };
  };
  const otherUser = (c: Context<Env>) => {
    const other = store.users.get(Number(c.req.param('id')));
    return other && other.id !== me(c).id ? other : undefined;
  };

  app.get('/contacts', (c) => {
    const user = me(c);
    const ids = new Set<number>();
    for (const [id, entry] of people.contactsOf(user.id)) if (!entry.removed) ids.add(id);
    for (const key of people.requests) {
      const [from, to] = key.split(':').map(Number);
      if (from === user.id) ids.add(to!);
      if (to === user.id) ids.add(from!);
    }
    const list = [...ids].flatMap((id) => (store.users.get(id) ? [contactRecord(user, store.users.get(id)!, c.req.query('chat_id'))] : []));
    return c.json({ contacts: list.sort((a, b) => a.name.localeCompare(b.name)) });
  });

  app.get('/contacts/search', (c) => {
    const user = me(c);
    const q = (c.req.query('q') ?? '').trim().replace(/^@/, '').toLowerCase();
    if (!q) return c.json({ contacts: [] });
    const found = [...store.users.values()].filter(
      (u) => u.id !== user.id && u.emailVerified && [u.nickname, `${u.firstName} ${u.lastName}`, u.email].some((v) => v.toLowerCase().includes(q)),
    );
    return c.json({ contacts: found.slice(0, 20).map((u) => contactRecord(user, u)) });
  });

  app.post('/contacts/invite', async (c) => {
    const user = me(c);
    const email = text((await jsonBody(c)).email).trim();
    if (!EMAIL_PATTERN.test(email)) return invalid(c, { email: ['Enter a valid e-mail address.'] });
    const other = store.findByEmail(email);
    if (!other || other.id === user.id) return c.json({ user_exists: false });
    if (!people.isContact(user.id, other.id)) {
      if (people.requests.has(`${other.id}:${user.id}`)) {
        people.befriend(user.id, other.id);
        announce.notify(other.id, 'contact_request_accepted', { from_user: `${user.firstName} ${user.lastName}`.trim(), from_user_id: user.id });
      } else {
        people.requests.add(`${user.id}:${other.id}`);
        announce.notify(other.id, 'contact_request', { from_user: `${user.firstName} ${user.lastName}`.trim(), from_user_id: user.id });
      }
      announce.contactChanged([user.id, other.id]);
    }
    return c.json({ user_exists: true });
  });

  app.get('/contacts/:id', (c) => {
    const other = otherUser(c);
    if (!other) return notFound(c, 'Contact not found.');
    return c.json({ contact: contactRecord(me(c), other) });
  });

  const requireContact = (c: Context<Env>) => {
    const other = otherUser(c);
    return other && people.contactsOf(me(c).id).has(other.id) ? other : undefined;
  };

  for (const [method, favorite] of [['post', true], ['delete', false]] as const) {
    app[method]('/contacts/:id/favorite', (c) => {
      const other = requireContact(c);
      if (!other || !people.isContact(me(c).id, other.id)) return notFound(c, 'Contact not found.');
      people.contactsOf(me(c).id).get(other.id)!.favorite = favorite;
      return c.json({ status: 'success' });
    });
  }

  app.delete('/contacts/:id', (c) => {
    const other = requireContact(c);
    if (!other) return notFound(c, 'Contact not found.');
    people.contactsOf(me(c).id).get(other.id)!.removed = true;
    announce.contactChanged([me(c).id]);
    return c.json({ status: 'success' });
  });

  app.post('/contacts/:id/restore', (c) => {
    const other = requireContact(c);
    if (!other) return notFound(c, 'Contact not found.');
    people.contactsOf(me(c).id).get(other.id)!.removed = false;
    announce.contactChanged([me(c).id]);
    return c.json({ status: 'success' });
  });

  for (const action of ['accept', 'decline'] as const) {
    app.post(`/contacts/:id/${action}`, (c) => {
      const user = me(c);
      const other = otherUser(c);
      if (!other || !people.requests.delete(`${other.id}:${user.id}`)) return notFound(c, 'No contact request from this person.');
      if (action === 'accept') {
        people.befriend(user.id, other.id);
        announce.notify(other.id, 'contact_request_accepted', { from_user: `${user.firstName} ${user.lastName}`.trim(), from_user_id: user.id });
      }
      announce.contactChanged([user.id, other.id]);
      return c.json({ status: 'success' });
    });
  }

  app.post('/contacts/:id/dm', (c) => {
    const user = me(c);
    const other = otherUser(c);
    if (!other || !people.isContact(user.id, other.id)) return notFound(c, 'Contact not found.');
    let chat = chats.chatsOf(user.id).find((ch) => ch.isDm && peopleOf(ch).includes(other.id));
    if (!chat) {
      chat = chats.createChat({ name: '', ownerId: user.id, memberIds: [other.id], isDm: true });
      announce.chatAdded(chat, [user.id, other.id]);
    }
    return c.json({ chat: present.listItem(chat, user.id) });
  });

  return app;
}
