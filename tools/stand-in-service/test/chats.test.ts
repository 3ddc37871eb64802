import assert from 'node:assert/strict';
import { beforeEach, describe, it } from 'node:test';
import { ChatStore } from '../src/chat/chats.ts';
import { HOSTILE_TEXTS, LONG_CHAT_MESSAGES, SEEDED_LOCAL_MODEL_ID, seedChats } from '../src/chat/seed.ts';
import { makeStandIn } from './helpers.ts';

const standIn = makeStandIn();
const { app, deps } = standIn;
beforeEach(() => deps.reset());

type Item = { id: string; name: string; updated_at: string; pinned: string | null; folder: { id: string; name: string } | null; unread_count: number; is_dm: boolean; is_member_chat: boolean };

/** The home list's date section of a chat, cut at local midnights as the client cuts them. */
function sectionOf(updatedAt: number, now: number): string {
  const cut = (daysBack: number) => {
    const d = new Date(now);
    d.setHours(0, 0, 0, 0);
    d.setDate(d.getDate() - daysBack);
    return d.getTime();
  };
  if (updatedAt >= cut(0)) return 'Today';
  if (updatedAt >= cut(1)) return 'Yesterday';
  if (updatedAt >= cut(7)) return 'This week';
  if (updatedAt >= cut(30)) return 'This month';
  return 'Older';
}

async function listOf(token: string): Promise<Item[]> {
  return standIn.as(token).data<Item[]>('/api/v1/chat/groups');
}

describe('seeded chats', () => {
  const at = (hour: number, minute: number, second: number) => new Date(2026, 2, 10, hour, minute, second).getTime();
  for (const [label, now] of [
    ['just after midnight', at(0, 0, 30)],
    ['at noon', at(12, 0, 0)],
    ['just before midnight', at(23, 59, 30)],
  ] as const) {
    it(`fill every date section of ada's list ${label}`, () => {
      const store = new ChatStore(() => now);
      seedChats(store, { ada: 1, tess: 4 });
      const loose = store.chatsOf(1).filter((c) => !c.pinnedAt.has(1) && !c.folderOf.has(1));
      const sections = new Set(loose.map((c) => sectionOf(c.updatedAt, now)));
      assert.deepEqual([...sections].sort(), ['Older', 'This month', 'This week', 'Today', 'Yesterday']);
      assert.ok(store.chatsOf(1).every((c) => c.updatedAt <= now && c.createdAt <= c.updatedAt));
    });
  }

  it('give ada a pin, the Research folder, a long chat, rich and hostile Markdown, and chats shared with tess', async () => {
    const ada = await standIn.signIn();
    const list = await listOf(ada);
    const byName = (name: string) => list.find((c) => c.name === name)!;
    assert.deepEqual(list.filter((c) => c.pinned).map((c) => c.name), ['Trip ideas']);
    assert.deepEqual(list.filter((c) => c.folder?.name === 'Research').map((c) => c.name).sort(), ['Literature review', 'Paper notes']);
    assert.ok(list.some((c) => c.name === ''), 'a chat without a name');
    assert.equal(byName('Team Quorble').unread_count, 1);
    assert.equal(byName('Tess Tester').is_dm, true);

    const formatting = await standIn.as(ada).data(`/api/v1/chat/group/${byName('Formatting').id}`);
    const texts: string[] = formatting.messages.map((m: { message: string }) => m.message);
    for (const hostile of HOSTILE_TEXTS) assert.ok(texts.includes(hostile), `stored as written: ${hostile}`);
    assert.ok(texts.some((t) => t.includes('```ts') && t.includes('|---|') && t.includes('](https://')));

    const long = await standIn.as(ada).data(`/api/v1/chat/group/${byName('Long history').id}`);
    assert.equal(long.messages.length, LONG_CHAT_MESSAGES);
    assert.equal(long.has_more, false);
  });

  it('show each person only their own chats, as they see them', async () => {
    const tess = await standIn.signIn('tess@quorble.test');
    const list = await listOf(tess);
    assert.deepEqual(list.map((c) => c.name).sort(), ['Ada Lovelace', 'Team Quorble', "Tess's drafts"]);
    assert.equal(list.find((c) => c.name === 'Team Quorble')!.is_member_chat, true);
    assert.equal(list.find((c) => c.name === 'Team Quorble')!.folder, null, "ada's folder is hers alone");

    const adaChats = await listOf(await standIn.signIn());
    const foreign = adaChats.find((c) => c.name === 'Formatting')!.id;
    for (const path of [`/api/v1/chat/group/${foreign}`, `/api/v1/chat/group/${foreign}/members`, `/api/v1/chat/group/pinned/${foreign}`]) {
      assert.equal((await standIn.as(tess).get(path)).status, 404, path);
    }
    assert.equal((await app.request('/app/api/v1/chat/groups')).status, 401);
    const team = list.find((c) => c.name === 'Team Quorble')!.id;
    const members = await standIn.as(tess).data(`/api/v1/chat/group/${team}/members`);
    assert.deepEqual(members.map((m: { username: string; role: string }) => `${m.username}:${m.role}`), ['ada:owner', 'tess:member']);
  });
});

describe('messages of a chat', () => {
  async function longChat() {
    const ada = await standIn.signIn();
    const id = (await listOf(ada)).find((c) => c.name === 'Long history')!.id;
    return { api: standIn.as(ada), id };
  }

  it('page back from the newest in whole blocks until the first message, each message once', async () => {
    const { api, id } = await longChat();
    const seen: string[] = [];
    let before: string | null = null;
    for (let pages = 0; ; pages++) {
      assert.ok(pages < 20, 'paging ends');
      const page: any = await api.data(`/api/v1/chat/group/${id}?limit=50${before ? `&before=${before}` : ''}`);
      assert.ok(page.messages.length <= 50 && page.messages.length > 0);
      assert.equal(page.messages[0].role, 'user', 'a page starts with a question');
      assert.equal(page.oldest_message_id, page.messages[0].id);
      seen.unshift(...page.messages.map((m: { id: string }) => m.id));
      if (!page.has_more) break;
      before = page.oldest_message_id;
    }
    const all = (await api.data(`/api/v1/chat/group/${id}`)).messages.map((m: { id: string }) => m.id);
    assert.deepEqual(seen, all);
    assert.equal(new Set(seen).size, LONG_CHAT_MESSAGES);
  });

  it('give the messages after a given one through /since', async () => {
    const { api, id } = await longChat();
    const page = await api.data(`/api/v1/chat/group/${id}?limit=4`);
    const [, , lastQuestion, lastAnswer] = page.messages;
    assert.deepEqual((await api.data(`/api/v1/chat/group/${id}/since?after=${page.messages[0].id}`)).messages.map((m: { id: string }) => m.id), page.messages.slice(1).map((m: { id: string }) => m.id));
    assert.deepEqual((await api.data(`/api/v1/chat/group/${id}/since?after=${lastQuestion.id}`)).messages.map((m: { id: string }) => m.id), [lastAnswer.id]);
    assert.deepEqual((await api.data(`/api/v1/chat/group/${id}/since?after=${lastAnswer.id}`)).messages, []);
  });

  it('refuse page and /since requests that name nothing of the chat', async () => {
    const { api, id } = await longChat();
    const other = (await listOf(await standIn.signIn())).find((c) => c.name === 'Formatting')!.id;
    const foreignMessage = (await api.data(`/api/v1/chat/group/${other}`)).messages[0].id;
    for (const [path, status] of [
      [`/api/v1/chat/group/${id}?limit=0`, 422],
      [`/api/v1/chat/group/${id}?limit=ten`, 422],
      [`/api/v1/chat/group/${id}?before=${foreignMessage}`, 422],
      [`/api/v1/chat/group/${id}/since`, 422],
      [`/api/v1/chat/group/${id}/since?after=${foreignMessage}`, 404],
      ['/api/v1/chat/group/no-such-chat', 404],
    ] as const) {
      assert.equal((await api.get(path)).status, status, path);
    }
  });
});

describe('chat operations', () => {
  it('marks a chat seen for the reader only, and the folder count follows', async () => {
    const ada = standIn.as(await standIn.signIn());
    const tess = standIn.as(await standIn.signIn('tess@quorble.test'));
    const team = (await ada.data<Item[]>('/api/v1/chat/groups')).find((c) => c.name === 'Team Quorble')!;
    await ada.expect(200, ada.post(`/api/v1/chat/group/${team.id}/typing`));
    await ada.expect(200, ada.post(`/api/v2/chat/group/${team.id}/seen`));
    assert.equal((await ada.data<Item[]>('/api/v1/chat/groups')).find((c) => c.id === team.id)!.unread_count, 0);

    // tess writes into the chat ada filed in Research: both the chat and the folder count it.
    const research = (await ada.data<{ id: string; name: string }[]>('/api/v1/chat/folders')).find((f) => f.name === 'Research')!;
    await ada.expect(200, ada.get(`/api/v1/chat/group/pinned/${team.id}`));
    deps.chats.chats.get(team.id)!.folderOf.set(deps.store.findByEmail('ada@quorble.test')!.id, research.id);
    const dm = (await tess.data<Item[]>('/api/v1/chat/groups')).find((c) => c.is_dm)!;
    await tess.expect(200, tess.post(`/api/v1/chat/group/send/${dm.id}`, { message: 'Ping' }));
    await tess.expect(200, tess.post(`/api/v1/chat/group/send/${team.id}`, { message: 'Hello team' }));
    await deps.generation.whenIdle();
    const folders = await ada.data<{ name: string; unread_count: number }[]>('/api/v1/chat/folders');
    assert.equal(folders.find((f) => f.name === 'Research')!.unread_count, 1, 'tess’s message; answers do not count');
    const item = (await ada.data<Item[]>('/api/v1/chat/groups')).find((c) => c.id === team.id)!;
    assert.equal(item.unread_count, 1);
    assert.ok(item.pinned);
  });

  it('creates a chat with the user’s own assistants and folder only', async () => {
    const ada = standIn.as(await standIn.signIn());
    const tessAssistant = (await standIn.as(await standIn.signIn('tess@quorble.test')).data('/api/v1/user/assistants'))[0].id;
    const [echo] = await ada.data('/api/v1/user/assistants');
    const [research] = await ada.data('/api/v1/chat/folders');
    for (const [label, body, field] of [
      ['a blank name', { name: '  ', assistant_ids: [echo.id] }, 'name'],
      ['another user’s assistant', { name: 'X', assistant_ids: [tessAssistant] }, 'assistant_ids'],
      ['assistants not in a list', { name: 'X', assistant_ids: echo.id }, 'assistant_ids'],
      ['an unknown folder', { name: 'X', folder_id: 'nope' }, 'folder_id'],
      ['a day and more before deletion', { name: 'X', delete_after_minutes: 2000 }, 'delete_after_minutes'],
    ] as const) {
      const body_ = await ada.expect(422, ada.post('/api/v1/chat/group/create', body));
      assert.ok(body_.errors[field], label);
    }
    const created = (await ada.expect(201, ada.post('/api/v1/chat/group/create', { name: ' New plans ', assistant_ids: [echo.id], folder_id: research.id, delete_after_minutes: 60 }))).data;
    assert.equal(created.name, 'New plans');
    assert.equal(created.folder.id, research.id);
    assert.ok(created.delete_at);
    const list = await ada.data<Item[]>('/api/v1/chat/groups');
    assert.equal(list[0]!.id, created.id, 'the newest activity comes first');
    assert.deepEqual((await ada.data(`/api/v1/chat/group/${created.id}`)).assistants.map((a: { id: string }) => a.id), [echo.id]);
  });

  it('edits, files and unfiles chats, and keeps the user’s folders in order', async () => {
    const ada = standIn.as(await standIn.signIn());
    const recipes = (await ada.data<Item[]>('/api/v1/chat/groups')).find((c) => c.name === 'Recipe drafts')!;
    assert.ok((await ada.expect(422, ada.post('/api/v1/chat/folder/create', { name: ' ' }))).errors.name);
    const cooking = (await ada.expect(201, ada.post('/api/v1/chat/folder/create', { name: 'Cooking', color: '#f43f5e' }))).data;
    const order = [cooking.id, ...(await ada.data<{ id: string }[]>('/api/v1/chat/folders')).map((f) => f.id).filter((id) => id !== cooking.id)];
    const reordered = (await ada.expect(200, ada.post('/api/v1/chat/folder/reorder', { folders: order.map((id, i) => ({ id, sort_order: i })) }))).data;
    assert.deepEqual(reordered.map((f: { id: string }) => f.id), order);

    assert.equal((await ada.expect(200, ada.get(`/api/v1/chat/folder/attach-chat/${cooking.id}/${recipes.id}`))).data.id, cooking.id);
    const filed = (await ada.data<Item[]>('/api/v1/chat/groups')).find((c) => c.id === recipes.id)!;
    assert.equal(filed.folder?.id, cooking.id);
    const renamed = (await ada.expect(200, ada.post(`/api/v1/chat/group/update/${recipes.id}`, { name: ' Pasta ', folder_id: null }))).data;
    assert.deepEqual([renamed.name, renamed.folder, renamed.assistants.length], ['Pasta', null, 1], 'no assistant list keeps the assistants');
    await ada.expect(200, ada.get(`/api/v1/chat/folder/attach-chat/${cooking.id}/${recipes.id}`));
    await ada.expect(200, ada.delete(`/api/v1/chat/folder/delete/${cooking.id}`));
    assert.equal((await ada.data<Item[]>('/api/v1/chat/groups')).find((c) => c.id === recipes.id)!.folder, null, 'its chats stay, unfiled');
  });

  it('lets members leave or forget a shared chat, and only the owner edit it', async () => {
    const ada = standIn.as(await standIn.signIn());
    const tess = standIn.as(await standIn.signIn('tess@quorble.test'));
    const team = (await tess.data<Item[]>('/api/v1/chat/groups')).find((c) => c.name === 'Team Quorble')!;
    await tess.expect(403, tess.post(`/api/v1/chat/group/update/${team.id}`, { name: 'Mine' }));
    await ada.expect(403, ada.delete(`/api/v1/chat/group/${team.id}/membership`));
    await tess.expect(200, tess.post(`/api/v1/chat/group/${team.id}/leave`));
    assert.ok(!(await tess.data<Item[]>('/api/v1/chat/groups')).some((c) => c.id === team.id));
    await tess.expect(404, tess.delete(`/api/v1/chat/group/${team.id}/membership`));
    const notices = (await ada.expect(200, ada.get('/api/v2/notifications'))).data;
    assert.equal(notices[0].type, 'member_left_chat');
    assert.deepEqual((await ada.data(`/api/v1/chat/group/${team.id}/members`)).map((m: { username: string }) => m.username), ['ada']);
  });

  it('reports the sync status of the user’s own folders only', async () => {
    const ada = standIn.as(await standIn.signIn());
    const folders = await ada.data<{ id: string }[]>('/api/v1/chat/folders');
    const ids = [...folders.map((f) => f.id), 'not-a-folder'].join(',');
    const status = await ada.data(`/api/v1/folders/sync-status-bulk?folder_ids=${ids}`);
    assert.deepEqual(Object.keys(status).sort(), folders.map((f) => f.id).sort());
    assert.deepEqual(status[folders[0]!.id], { is_synced: false, master_chat: null });
    const tess = standIn.as(await standIn.signIn('tess@quorble.test'));
    assert.deepEqual(await tess.data(`/api/v1/folders/sync-status-bulk?folder_ids=${ids}`), {});
  });

  it('adds many chats and a long "Bulk" chat on request', async () => {
    const ada = standIn.as(await standIn.signIn());
    const before = (await ada.data<Item[]>('/api/v1/chat/groups')).length;
    const post = (body: unknown) => app.request('/__control/seed-bulk', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
    for (const bad of [{ chats: -1 }, { chats: 1.5 }, { messagesInChat: 'many' }]) assert.equal((await post(bad)).status, 400, JSON.stringify(bad));
    const res = (await (await post({ chats: 120, messagesInChat: 501 })).json()) as { bulkChatId: string };
    const list = await ada.data<Item[]>('/api/v1/chat/groups');
    assert.equal(list.length, before + 121);
    const bulk = await ada.data(`/api/v1/chat/group/${res.bulkChatId}`);
    assert.equal(bulk.name, 'Bulk');
    assert.equal(bulk.messages.length, 501);
    const page = await ada.data(`/api/v1/chat/group/${res.bulkChatId}?limit=50`);
    assert.equal(page.has_more, true);
  });

  it('lets pages send the headers of the event streams', async () => {
    const res = await app.request('/app/sse-stream', {
      method: 'OPTIONS',
      headers: { Origin: 'quorble://app', 'Access-Control-Request-Method': 'GET', 'Access-Control-Request-Headers': 'authorization,cache-control,last-event-id' },
    });
    const allowed = (res.headers.get('access-control-allow-headers') ?? '').toLowerCase();
    for (const header of ['authorization', 'cache-control', 'last-event-id']) assert.ok(allowed.includes(header), header);
  });
});

describe('assistants', () => {
  it('offers the scripted, Gemini and local networks, and ada’s assistants with a local one', async () => {
    const ada = standIn.as(await standIn.signIn());
    const networks = await ada.data('/api/v1/user/assistants-types');
    const scripted = networks.find((n: { sys_name: string }) => n.sys_name === 'scripted');
    assert.deepEqual(scripted.settings.models.map((m: { model: string }) => m.model), ['echo', 'markdown', 'slow', 'broken', 'silent', 'thinker']);
    assert.ok(networks.some((n: { sys_name: string }) => n.sys_name === 'local_llm'));
    const assistants = await ada.data('/api/v1/user/assistants');
    for (const name of ['Echo', 'Markdown', 'Slow', 'Broken', 'Silent', 'Thinker']) assert.ok(assistants.some((a: { name: string }) => a.name === name), name);
    const local = assistants.find((a: { settings: { local_model_id?: string } }) => a.settings.local_model_id);
    assert.equal(local.settings.local_model_id, SEEDED_LOCAL_MODEL_ID);
  });

  it('creates, edits and deletes assistants by the form’s rules', async () => {
    const ada = standIn.as(await standIn.signIn());
    const networks = await ada.data('/api/v1/user/assistants-types');
    const net = (sys: string) => networks.find((n: { sys_name: string }) => n.sys_name === sys).id;
    for (const [label, body, field] of [
      ['no name', { name: ' ', neural_network_id: net('scripted'), settings: { model: 'echo' } }, 'name'],
      ['an unknown network', { name: 'A', neural_network_id: 999, settings: { model: 'echo' } }, 'neural_network_id'],
      ['a deprecated model', { name: 'A', neural_network_id: net('gemini'), settings: { model: 'gemini-1.0-pro' } }, 'settings.model'],
      ['a response length of zero', { name: 'A', neural_network_id: net('scripted'), settings: { model: 'echo', max_tokens: 0 } }, 'settings.max_tokens'],
      ['a local assistant without a model', { name: 'A', neural_network_id: net('local_llm'), settings: {} }, 'settings.local_model_id'],
    ] as const) {
      assert.ok((await ada.expect(422, ada.post('/api/v1/user/assistant/create', body))).errors[field], label);
    }

    const local = (await ada.expect(201, ada.post('/api/v1/user/assistant/create', {
      name: '', prompt: '', prompt_file_id: null, neural_network_id: net('local_llm'),
      settings: { model: 'phi-4', local_model_id: 'phi-4', max_tokens: 4096, temperature: 1, allowed_message_types: ['text_to_text'] },
    }))).data;
    assert.equal(local.name, 'phi-4', 'named after its model');
    assert.equal(local.settings.local_model_id, 'phi-4');

    const created = (await ada.expect(201, ada.post('/api/v1/user/assistant/create', { name: 'Copy of Echo', neural_network_id: net('scripted'), settings: { model: 'echo', allowed_message_types: ['text_to_text', 'bogus'] } }))).data;
    assert.deepEqual(created.settings.allowed_message_types, ['text_to_text']);
    const edited = (await ada.expect(200, ada.post(`/api/v1/user/assistant/update/${created.id}`, { name: 'Renamed', neural_network_id: net('gemini'), settings: { model: 'markdown', max_tokens: 100 } }))).data;
    assert.deepEqual([edited.name, edited.neural_network_id, edited.settings.model, edited.settings.max_tokens], ['Renamed', net('scripted'), 'echo', 100]);

    const echo = (await ada.data('/api/v1/user/assistants')).find((a: { name: string }) => a.name === 'Echo');
    await ada.expect(200, ada.delete(`/api/v1/user/assistant/delete/${echo.id}`));
    assert.ok(!(await ada.data('/api/v1/user/assistants')).some((a: { id: string }) => a.id === echo.id));
    const team = (await ada.data<Item[]>('/api/v1/chat/groups')).find((c) => c.name === 'Team Quorble')!;
    const inChat = (await ada.data(`/api/v1/chat/group/${team.id}`)).assistants.find((a: { id: string }) => a.id === echo.id);
    assert.equal(inChat.status.sys_name, 'deleted', 'a removed assistant still shows in its chats');
    const tess = standIn.as(await standIn.signIn('tess@quorble.test'));
    assert.equal((await tess.post(`/api/v1/user/assistant/update/${local.id}`, { name: 'Mine now' })).status, 404);
  });

  it('keeps assistant groups in order and frees their assistants when one is deleted', async () => {
    const ada = standIn.as(await standIn.signIn());
    assert.ok((await ada.expect(422, ada.post('/api/v1/assistant/folder/create', { name: '' }))).errors.name);
    assert.ok((await ada.expect(422, ada.post('/api/v1/assistant/folder/create', { name: 'X', color: 'red' }))).errors.color);
    const made = (await ada.expect(201, ada.post('/api/v1/assistant/folder/create', { name: 'New group', color: '#22c55e' }))).data;
    const groups = await ada.data('/api/v1/assistant/folders');
    const order = [made.id, ...groups.filter((g: { id: string }) => g.id !== made.id).map((g: { id: string }) => g.id)];
    const reordered = (await ada.expect(200, ada.post('/api/v1/assistant/folder/reorder', { folders: order.map((id, i) => ({ id, sort_order: i })) }))).data;
    assert.deepEqual(reordered.map((g: { id: string }) => g.id), order);

    const writing = groups.find((g: { name: string }) => g.name === 'Writing');
    await ada.expect(200, ada.delete(`/api/v1/assistant/folder/delete/${writing.id}`));
    const assistants = await ada.data('/api/v1/user/assistants');
    assert.ok(assistants.every((a: { folder_id: string | null }) => a.folder_id !== writing.id));
    const echo = assistants.find((a: { name: string }) => a.name === 'Echo');
    await ada.expect(200, ada.get(`/api/v1/assistant/folder/attach/${made.id}/${echo.id}`));
    assert.equal((await ada.data('/api/v1/user/assistants')).find((a: { id: string }) => a.id === echo.id).folder_id, made.id);
  });

  it('lists, filters and uses marketplace agents', async () => {
    const ada = standIn.as(await standIn.signIn());
    const names = async (query: string) => (await ada.data(`/api/v1/marketplace/agents${query}`)).map((a: { name: string }) => a.name);
    assert.deepEqual(await names(''), ['Code Reviewer', 'Day Planner', 'Copy Editor', 'Paper Summariser']);
    assert.deepEqual(await names('?sort=name&provider=Gemini'), ['Code Reviewer', 'Copy Editor', 'Paper Summariser']);
    assert.deepEqual(await names('?category=Coding&search=DIFF'), ['Code Reviewer']);
    assert.deepEqual((await ada.data('/api/v1/marketplace/agents/categories')).map((c: { name: string }) => c.name), ['Writing', 'Coding', 'Research', 'Productivity']);
    const networks = await ada.data('/api/v1/user/assistants-types');
    const gemini = networks.find((n: { sys_name: string }) => n.sys_name === 'gemini');
    const used = (await ada.expect(201, ada.post('/api/v1/marketplace/agents/mk-editor/use', { neural_network_id: gemini.id, model: 'gemini-3.5-flash' }))).data;
    assert.equal(used.name, 'Copy Editor');
    assert.match(used.prompt, /copy editor/);
    await ada.expect(422, ada.post('/api/v1/marketplace/agents/mk-editor/use', { neural_network_id: gemini.id, model: 'gemini-1.0-pro' }));
  });

  it('keeps the quick-chat choice in the profile', async () => {
    const ada = standIn.as(await standIn.signIn());
    await ada.expect(422, ada.put('/api/v1/user/profile/quick-chat', { quick_chat_neural_network_id: 2, quick_chat_model: 'nope' }));
    const profile = (await ada.expect(200, ada.put('/api/v1/user/profile/quick-chat', { quick_chat_neural_network_id: 2, quick_chat_model: 'gemini-3.5-flash' }))).data;
    assert.deepEqual([profile.quick_chat_neural_network_id, profile.quick_chat_model], [2, 'gemini-3.5-flash']);
  });
});
