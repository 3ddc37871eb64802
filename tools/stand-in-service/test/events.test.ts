import assert from 'node:assert/strict';
import { beforeEach, describe, it } from 'node:test';
import { FRAMINGS } from '../src/chat/events.ts';
import { DEMO_PASSWORD } from '../src/options.ts';
import { hashPassword } from '../src/passwords.ts';
import { makeStandIn, readStream, type Streamed } from './helpers.ts';

const standIn = makeStandIn();
const { app, deps } = standIn;
beforeEach(() => {
  deps.reset();
  deps.generation.settings.wordMs = 1;
});

const control = (path: string, body: unknown) =>
  app.request(`/__control${path}`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
const globalStream = (token: string, query = '', headers: Record<string, string> = {}) =>
  app.request(`/app/sse-global?timeout=600${query}`, { headers: { Authorization: `Bearer ${token}`, ...headers } });
const typed = (s: Streamed) => s.payloads.filter((p) => p.type);
/** Reads until `count` typed events came, then leaves. */
const nextEvents = async (res: Response, count: number) => typed(await readStream(res, (s) => typed(s).length >= count)).slice(0, count);

async function people() {
  const adaToken = await standIn.signIn();
  const tessToken = await standIn.signIn('tess@quorble.test');
  const ada = standIn.as(adaToken);
  const tess = standIn.as(tessToken);
  const team = (await ada.data('/api/v1/chat/groups')).find((c: any) => c.name === 'Team Quorble').id as string;
  return { adaToken, tessToken, ada, tess, team };
}

describe('global event stream', () => {
  it('tells ada of tess’s message: the message, her unread count and a notification; tess gets none of it', async () => {
    const { adaToken, tessToken, tess, team } = await people();
    const adaEvents = nextEvents(await globalStream(adaToken), 3);
    const tessStream = await globalStream(tessToken);
    const sent = (await tess.expect(200, tess.post(`/api/v1/chat/group/send/${team}`, { message: 'Release is green' }))).data;
    const [message, unread, notification] = await adaEvents;
    assert.deepEqual(
      [message.type, message.chat_id, message.message_hash, message.sender_nickname, message.message, message.user_message_uuid],
      ['chat_message_received', team, sent[0].message_hash, 'tess', 'Release is green', sent[0].id],
    );
    assert.deepEqual([unread.type, unread.chat_id, unread.unread_count], ['chat_unread_changed', team, 2]);
    await deps.generation.whenIdle();
    const listed = (await standIn.as(adaToken).data('/api/v1/chat/groups')).find((c: any) => c.id === team);
    assert.equal(listed.unread_count, 2, 'the list agrees with the event once the answer is written');
    assert.deepEqual([notification.type, notification.data.type, notification.data.data.chat_uuid], ['notification', 'new_message_in_shared_chat', team]);
    // Assistants' answers are not announced to the other members.
    await deps.generation.whenIdle();
    const tessSide = await readStream(tessStream, () => true);
    assert.deepEqual(typed(tessSide), []);
    assert.ok(deps.events.events(deps.store.findByEmail('tess@quorble.test')!.id).length === 0);
  });

  it('resumes after the last event id, from the query or the header, with nothing lost or repeated', async () => {
    const { adaToken, tess, team } = await people();
    for (const text of ['one', 'two']) await tess.expect(200, tess.post(`/api/v1/chat/group/send/${team}`, { message: text }));
    const all = deps.events.events(deps.store.findByEmail('ada@quorble.test')!.id);
    assert.equal(all.length, 6);
    assert.ok(all.every((e, i) => i === 0 || e.id > all[i - 1]!.id), 'ids increase');
    const fromQuery = await readStream(await globalStream(adaToken, `&last_event_id=${all[2]!.id}`), (s) => typed(s).length >= 3);
    assert.deepEqual(fromQuery.events.filter((e) => e.id).map((e) => Number(e.id)), all.slice(3).map((e) => e.id));
    const fromHeader = await readStream(await globalStream(adaToken, '', { 'Last-Event-ID': String(all[4]!.id) }), (s) => typed(s).length >= 1);
    assert.deepEqual(fromHeader.events.filter((e) => e.id).map((e) => Number(e.id)), [all[5]!.id]);
    assert.equal((await globalStream(adaToken, '&last_event_id=abc')).status, 422);
    assert.equal((await app.request('/app/sse-global')).status, 401);
    assert.equal((await app.request(`/app/sse-global?token=${adaToken}`)).status, 200);
  });

  for (const framing of FRAMINGS) {
    it(`framing "${framing}" carries the same events and ids to a standard reader`, async () => {
      const { adaToken } = await people();
      await control('/global-stream', { framing });
      const reading = readStream(await globalStream(adaToken), (s) => s.events.filter((e) => e.id).length >= 3);
      const ids: number[] = [];
      for (const body of [{ event: { type: 'typing', chat_uuid: 'c1', nickname: 'tess' } }, { raw: 'this is not json' }, { event: { type: 'chat_deleted', chat_uuid: 'c2' } }]) {
        ids.push(((await (await control('/global-event', { to: 'ada@quorble.test', ...body })).json()) as { id: number }).id);
      }
      const read = await reading;
      const withId = read.events.filter((e) => e.id);
      assert.deepEqual(withId.map((e) => Number(e.id)), ids);
      assert.deepEqual(withId.map((e) => e.data), [JSON.stringify({ type: 'typing', chat_uuid: 'c1', nickname: 'tess' }, null, framing === 'multi-line' ? 2 : undefined), 'this is not json', JSON.stringify({ type: 'chat_deleted', chat_uuid: 'c2' }, null, framing === 'multi-line' ? 2 : undefined)]);
    });
  }

  it('sends keep-alives without ids, holds events through a stall, and cuts every stream on request', async () => {
    const { adaToken } = await people();
    await control('/global-stream', { keepAliveMs: 20 });
    const keepAlive = await readStream(await globalStream(adaToken), (s) => s.payloads.some((p) => typeof p.ts === 'number'));
    assert.ok(keepAlive.events.filter((e) => e.data.includes('"ts"')).every((e) => !e.id));

    await control('/global-stream/stall', { ms: 60_000 });
    let stalledOnArrival: boolean | null = null;
    const stalledRead = readStream(await globalStream(adaToken), (s) => {
      if (!typed(s).length) return false;
      stalledOnArrival = deps.events.isStalled();
      return true;
    });
    await control('/global-event', { to: 'ada@quorble.test', event: { type: 'contact_changed' } });
    assert.equal(deps.events.isStalled(), true);
    await control('/global-stream/stall', { ms: 0 });
    assert.deepEqual(typed(await stalledRead), [{ type: 'contact_changed' }]);
    assert.equal(stalledOnArrival, false, 'written only once the stall was over');

    const first = readStream(await globalStream(adaToken));
    const second = readStream(await globalStream(adaToken));
    assert.deepEqual(await (await control('/global-stream/drop', {})).json(), { dropped: 2 });
    for (const read of [await first, await second]) assert.ok(read.ending instanceof Error, 'cut, not ended');
  });

  it('passes on typing, read marks, chats added and deleted, and removed assistants', async () => {
    const { adaToken, tessToken, ada, tess, team } = await people();
    const adaEvents = nextEvents(await globalStream(adaToken), 4);
    const tessEvents = nextEvents(await globalStream(tessToken), 2);
    await tess.expect(200, tess.post(`/api/v1/chat/group/${team}/typing`));
    await ada.expect(200, ada.post(`/api/v2/chat/group/${team}/seen`));
    const created = (await ada.expect(201, ada.post('/api/v1/chat/group/create', { name: 'Fresh', assistant_ids: [] }))).data;
    const echo = (await ada.data('/api/v1/user/assistants')).find((a: any) => a.name === 'Echo').id;
    await ada.expect(200, ada.delete(`/api/v1/user/assistant/delete/${echo}`));
    assert.deepEqual(
      (await adaEvents).map((e) => [e.type, e.nickname ?? e.unread_count ?? e.chat_uuid ?? e.assistant_uuid]),
      [['typing', 'tess'], ['chat_unread_changed', 0], ['chat_added', created.id], ['assistant_deleted', echo]],
    );
    await ada.expect(200, ada.delete(`/api/v1/chat/group/delete/${team}`));
    assert.deepEqual((await tessEvents).map((e) => [e.type, e.reader?.nickname ?? e.chat_uuid]), [['message_seen', 'ada'], ['chat_deleted', team]]);
  });
});

describe('notifications', () => {
  it('count, read one, read all, and tell the other tabs', async () => {
    const { adaToken, ada } = await people();
    const list = await ada.expect(200, ada.get('/api/v2/notifications?page=1'));
    assert.equal(list.unread_count, 2, 'the seeded unread messages');
    assert.equal(list.pagination.current_page, 1);
    assert.deepEqual(await ada.expect(200, ada.get('/api/v2/notifications/count')), { count: 2 });
    const events = nextEvents(await globalStream(adaToken), 2);
    const unread = list.data.find((n: any) => !n.is_read);
    await ada.expect(200, ada.patch(`/api/v2/notifications/${unread.id}/read`));
    assert.deepEqual(await ada.expect(200, ada.get('/api/v2/notifications/count')), { count: 1 });
    await ada.expect(200, ada.patch('/api/v2/notifications/read-all'));
    assert.deepEqual(await ada.expect(200, ada.get('/api/v2/notifications/count')), { count: 0 });
    assert.deepEqual((await events).map((e) => [e.type, e.id]), [['notification_read', unread.id], ['notification_read_all', undefined]]);
  });

  it('leave out muted categories', async () => {
    const { ada, tess, team } = await people();
    await ada.expect(422, ada.patch('/api/v2/notifications/preferences/messages', { is_muted: 'yes' }));
    await ada.expect(404, ada.patch('/api/v2/notifications/preferences/nonsense', { is_muted: true }));
    await ada.expect(200, ada.patch('/api/v2/notifications/preferences/messages', { is_muted: true }));
    const prefs = await ada.expect(200, ada.get('/api/v2/notifications/preferences'));
    assert.deepEqual(prefs.preferences.filter((p: any) => p.is_muted).map((p: any) => p.category), ['messages']);
    await tess.expect(200, tess.post(`/api/v1/chat/group/send/${team}`, { message: 'quiet please' }));
    await tess.expect(200, tess.post(`/api/v1/chat/group/send/${team}`, { message: 'but @ada look' }));
    const adaId = deps.store.findByEmail('ada@quorble.test')!.id;
    assert.deepEqual(deps.events.events(adaId).filter((e: any) => e.payload.type === 'notification').map((e: any) => e.payload.data.type), ['mention_in_chat']);
  });
});

describe('presence and contacts', () => {
  it('announce heartbeats that change the status, hide what the user chose to hide', async () => {
    const { adaToken, tessToken, ada } = await people();
    const tessEvents = nextEvents(await globalStream(tessToken), 3);
    const beat = (state: string) => ada.post('/api/v2/presence/heartbeat', { state, conn: 'abc' });
    await ada.expect(422, beat('sleeping'));
    await ada.expect(200, beat('online'));
    await ada.expect(200, beat('online'));
    await ada.expect(200, beat('away'));
    await ada.expect(200, ada.put('/api/v2/presence', { status: 'invisible', last_seen_visibility: 'nobody' }));
    const seen = await tessEvents;
    assert.deepEqual(seen.map((e) => e.status), ['online', 'away', 'offline'], 'one event per change');
    assert.equal(seen[2].last_seen_at, null);
    const own = await standIn.as(adaToken).data('/api/v2/presence');
    assert.deepEqual([own.status, own.manual_status, own.last_seen_visibility], ['offline', 'invisible', 'nobody']);
    const contact = (await standIn.as(tessToken).expect(200, standIn.as(tessToken).get(`/api/v2/contacts/${deps.store.findByEmail('ada@quorble.test')!.id}`))).contact;
    assert.deepEqual([contact.status, contact.last_seen_at], ['offline', null]);
  });

  it('ask, accept and open a direct chat with a new contact', async () => {
    const zed = deps.store.addUser({ email: 'zed@quorble.test', passwordHash: hashPassword(DEMO_PASSWORD), emailVerified: true, firstName: 'Zed', lastName: 'Zero', nickname: 'zed', username: 'zed' });
    const { ada, team } = await people();
    const zedToken = await standIn.signIn('zed@quorble.test');
    const zedApi = standIn.as(zedToken);
    const zedEvents = nextEvents(await globalStream(zedToken), 2);
    assert.deepEqual((await ada.expect(200, ada.get('/api/v2/contacts/search?q=ZED'))).contacts.map((c: any) => c.username), ['zed']);
    assert.deepEqual(await ada.expect(200, ada.post('/api/v2/contacts/invite', { email: 'nobody@quorble.test' })), { user_exists: false });
    assert.deepEqual(await ada.expect(200, ada.post('/api/v2/contacts/invite', { email: 'zed@quorble.test' })), { user_exists: true });
    assert.deepEqual((await zedEvents).map((e) => e.type === 'notification' ? e.data.type : e.type), ['contact_request', 'contact_changed']);
    const request = (await zedApi.expect(200, zedApi.get('/api/v2/contacts'))).contacts[0];
    assert.deepEqual([request.username, request.request_incoming], ['ada', true]);
    const adaId = deps.store.findByEmail('ada@quorble.test')!.id;
    await ada.expect(404, ada.post(`/api/v2/contacts/${zed.id}/dm`));
    await zedApi.expect(200, zedApi.post(`/api/v2/contacts/${adaId}/accept`));
    const dm = (await ada.expect(200, ada.post(`/api/v2/contacts/${zed.id}/dm`))).chat;
    assert.equal(dm.is_dm, true);
    assert.equal(dm.name, 'Zed Zero');
    assert.equal((await ada.expect(200, ada.post(`/api/v2/contacts/${zed.id}/dm`))).chat.id, dm.id, 'the same chat again');
    const withChat = (await ada.expect(200, ada.get(`/api/v2/contacts?chat_id=${team}`))).contacts;
    assert.deepEqual(withChat.map((c: any) => [c.username, c.from_chat]), [['tess', true], ['zed', false]]);
  });

  it('invite people into a chat, who join once they accept', async () => {
    deps.store.addUser({ email: 'zed@quorble.test', passwordHash: hashPassword(DEMO_PASSWORD), emailVerified: true, firstName: 'Zed', lastName: 'Zero', nickname: 'zed', username: 'zed' });
    const { adaToken, ada, tess, team } = await people();
    const zed = standIn.as(await standIn.signIn('zed@quorble.test'));
    assert.deepEqual((await ada.data('/api/v1/users/search?q=@ZE')).map((u: any) => u.username), ['zed']);
    assert.deepEqual(await ada.data('/api/v1/users/search?q=z'), []);
    await tess.expect(403, tess.post(`/api/v1/chat/group/${team}/invite`, { username: 'zed' }));
    await ada.expect(422, ada.post(`/api/v1/chat/group/${team}/invite`, { username: 'tess' }));
    await ada.expect(200, ada.post(`/api/v1/chat/group/${team}/invite`, { username: '@zed' }));
    assert.equal((await zed.get(`/api/v1/chat/group/${team}`)).status, 404, 'not a member before accepting');
    assert.deepEqual((await zed.data('/api/v1/chat/group/invites')).map((i: any) => [i.chat_id, i.invited_by]), [[team, 'ada']]);
    const adaEvents = nextEvents(await globalStream(adaToken), 1);
    await zed.expect(200, zed.post(`/api/v1/chat/group/invites/${team}/accept`));
    assert.equal((await adaEvents)[0].data.type, 'invite_accepted');
    assert.equal((await zed.get(`/api/v1/chat/group/${team}`)).status, 200);
    const invite = (await zed.expect(200, zed.get('/api/v2/notifications'))).data.find((n: any) => n.type === 'chat_invite');
    assert.equal(invite.data.invite_pending, false);
    await zed.expect(404, zed.post(`/api/v1/chat/group/invites/${team}/accept`));
  });
});
