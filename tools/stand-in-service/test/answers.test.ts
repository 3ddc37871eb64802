import assert from 'node:assert/strict';
import { beforeEach, describe, it } from 'node:test';
import { BROKEN_MESSAGE, THINKER_CITATIONS } from '../src/chat/generation.ts';
import { MARKDOWN_ANSWER, SEEDED_LOCAL_MODEL_ID } from '../src/chat/seed.ts';
import { makeStandIn, readStream, until } from './helpers.ts';

const standIn = makeStandIn();
const { app, deps } = standIn;
beforeEach(() => {
  deps.reset();
  // Fast and still one piece at a time.
  deps.generation.settings.wordMs = 1;
  deps.generation.settings.slowDelayMs = 1;
  deps.generation.settings.statusMs = 1;
});

const control = (path: string, body: unknown) =>
  app.request(`/__control${path}`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });

async function ada() {
  const token = await standIn.signIn();
  const api = standIn.as(token);
  const chats: { id: string; name: string }[] = await api.data('/api/v1/chat/groups');
  const assistants: { id: string; name: string }[] = await api.data('/api/v1/user/assistants');
  return {
    token,
    api,
    chat: (name: string) => chats.find((c) => c.name === name)!.id,
    assistant: (name: string) => assistants.find((a) => a.name === name)!.id,
    /** A new chat of ada's with these assistants. */
    chatWith: async (...names: string[]) =>
      (await api.expect(201, api.post('/api/v1/chat/group/create', { name: names.join(' + '), assistant_ids: names.map((n) => assistants.find((a) => a.name === n)!.id) }))).data.id as string,
  };
}

const stream = (token: string, hash: string) => app.request(`/app/sse-stream?uuid=${hash}&timeout=300`, { headers: { Authorization: `Bearer ${token}`, Accept: 'text/event-stream' } });
const chunksOf = (payloads: any[], id: number) => payloads.filter((p) => p.type === 'stream_chunk' && p.data.network_response_id === id).map((p) => p.data.delta).join('');

describe('answers of the scripted assistants', () => {
  const QUESTION = 'alpha beta gamma delta epsilon';
  for (const [name, check] of [
    ['Echo', (last: any) => assert.deepEqual([last.type, last.data.full_response], ['stream_complete', QUESTION])],
    ['Markdown', (last: any) => assert.deepEqual([last.type, last.data.full_response], ['stream_complete', MARKDOWN_ANSWER])],
    ['Slow', (last: any) => assert.deepEqual([last.type, last.data.full_response], ['stream_complete', QUESTION])],
    ['Broken', (last: any) => assert.deepEqual([last.type, last.data.message], ['stream_error', BROKEN_MESSAGE])],
    ['Thinker', (last: any) => assert.deepEqual([last.type, last.data.citations], ['stream_complete', THINKER_CITATIONS])],
  ] as const) {
    it(`${name}: streams its answer, ends the stream, and the chat holds what was streamed`, async (t) => {
      const me = await ada();
      const chat = await me.chatWith(name);
      // Every event as the answer produced it; a stream attached later may see the early ones folded.
      const emitted: any[] = [];
      const emit = deps.generation.emit.bind(deps.generation);
      deps.generation.emit = (hash, event) => {
        if (event !== 'end') emitted.push(event);
        emit(hash, event);
      };
      t.after(() => void (deps.generation.emit = emit));
      // Held until the stream is attached, so that it sees every step as it happens.
      deps.generation.pause();
      const sent = (await me.api.expect(200, me.api.post(`/api/v1/chat/group/send/${chat}`, { message: QUESTION, use_streaming: true }))).data;
      const [question, answer] = sent;
      assert.equal(sent.length, 2);
      assert.equal(answer.message_hash, question.message_hash);
      const reading = readStream(await stream(me.token, question.message_hash));
      deps.generation.resume();
      const read = await reading;
      assert.equal(read.ending, 'end');
      assert.equal(read.events[0]!.event, 'connection');
      check(read.payloads.at(-1));
      const stored = (await me.api.data(`/api/v1/chat/group/${chat}/since?after=${question.id}`)).messages[0];
      assert.equal(chunksOf(read.payloads, answer.network_response_id), stored.message, 'the chunks add up to the stored text');
      assert.equal(stored.status.sys_name, name === 'Broken' ? 'error' : 'success');
      if (name === 'Thinker' || name === 'Slow') assert.equal(emitted.find((p) => p.type !== 'network_response').type, 'ai_status_update', 'status first');
    });
  }

  it('Silent never finishes: its stream stays open until the client leaves', async () => {
    const me = await ada();
    const chat = await me.chatWith('Silent');
    const [question, answer] = (await me.api.expect(200, me.api.post(`/api/v1/chat/group/send/${chat}`, { message: 'Hello?' }))).data;
    await deps.generation.whenIdle();
    const read = await readStream(await stream(me.token, question.message_hash), (s) => s.events.length >= 1);
    assert.equal(read.ending, 'end');
    assert.equal(deps.chats.findAnswer(answer.id)!.answer.state, 'in_progress');
  });

  it('answer whether or not a stream is attached; a late stream first gets the text so far, then the rest', async () => {
    const me = await ada();
    const chat = me.chat('Team Quorble');
    const words = 'one two three four five six seven eight';
    const [question, answer] = (await me.api.expect(200, me.api.post(`/api/v1/chat/group/send/${chat}`, { message: words }))).data;
    await until(() => deps.chats.findAnswer(answer.id)!.answer.text.split(' ').length > 2);
    // Mid-answer: held before its next word until the stream has attached.
    deps.generation.pause();
    const reading = readStream(await stream(me.token, question.message_hash));
    deps.generation.resume();
    const read = await reading;
    const chunks = read.payloads.filter((p) => p.type === 'stream_chunk');
    assert.ok(chunks[0].data.delta.split(' ').length > 2, 'the text so far comes as one chunk');
    assert.equal(chunks.map((p) => p.data.delta).join(''), words, 'nothing lost, nothing twice');

    const [q2, a2] = (await me.api.expect(200, me.api.post(`/api/v1/chat/group/send/${chat}`, { message: 'nobody watches' }))).data;
    await deps.generation.whenIdle();
    const after = (await me.api.data(`/api/v1/chat/group/${chat}/since?after=${q2.id}`)).messages;
    assert.deepEqual(after.map((m: any) => [m.id, m.status.sys_name, m.message]), [[a2.id, 'success', 'nobody watches']]);
    const replay = await readStream(await stream(me.token, q2.message_hash));
    assert.deepEqual(replay.payloads.map((p) => p.type), ['stream_complete'], 'a finished block replays and ends');
  });
});

describe('sending', () => {
  it('stores a repeated send once, also when the first answer came too late for the client', async () => {
    const me = await ada();
    const chat = me.chat('Team Quorble');
    const blocks = () => deps.chats.chats.get(chat)!.blocks.length;
    const count = blocks();
    await control('/slow-send', { delayMs: 50 });
    const first = me.api.post(`/api/v1/chat/group/send/${chat}`, { message: 'Once only', client_message_id: 'q-1-abcde' });
    await until(() => blocks() === count + 1);
    const again = (await me.api.expect(200, me.api.post(`/api/v1/chat/group/send/${chat}`, { message: 'Once only', client_message_id: 'q-1-abcde' }))).data;
    const firstAnswer = (await me.api.expect(200, first)).data;
    assert.equal(again[0].message_hash, firstAnswer[0].message_hash);
    assert.deepEqual(again.map((m: any) => m.id), firstAnswer.map((m: any) => m.id), 'the same message and answers');
    assert.equal(blocks(), count + 1);
    // The same id from another person is another message.
    const tess = standIn.as(await standIn.signIn('tess@quorble.test'));
    await tess.expect(200, tess.post(`/api/v1/chat/group/send/${chat}`, { message: 'Mine', client_message_id: 'q-1-abcde' }));
    assert.equal(blocks(), count + 2);
  });

  it('answers with the addressed assistants only, and refuses what the chat cannot take', async () => {
    const me = await ada();
    const drills = me.chat('Fault drills');
    const tessEcho = (await standIn.as(await standIn.signIn('tess@quorble.test')).data('/api/v1/user/assistants'))[0].id;
    await me.api.expect(200, me.api.delete(`/api/v1/user/assistant/delete/${me.assistant('Broken')}`));
    for (const [label, chat, body, field] of [
      ['an assistant of another user', drills, { message: 'Hi', assistant_ids: [tessEcho] }, 'assistant_ids'],
      ['a deleted assistant', drills, { message: 'Hi', assistant_ids: [me.assistant('Echo'), me.assistant('Broken')] }, 'assistant_ids'],
      ['an assistant outside the chat', drills, { message: 'Hi', assistant_ids: [me.assistant('Markdown')] }, 'assistant_ids'],
      ['assistants not in a list', drills, { message: 'Hi', assistant_ids: me.assistant('Echo') }, 'assistant_ids'],
      ['no text and no file', drills, { message: '   ' }, 'message'],
      ['a file that is not the sender’s', drills, { message: 'Hi', file_ids: ['no-such-file'] }, 'file_ids'],
      ['an unknown message type', drills, { message: 'Hi', message_type: 'text_to_song' }, 'message_type'],
      ['a type no assistant accepts', drills, { message: 'Hi', message_type: 'text_to_image' }, 'message_type'],
      ['a quote from elsewhere', drills, { message: 'Hi', selected_message_uuids: ['nope'] }, 'selected_message_uuids'],
    ] as const) {
      const before = deps.chats.chats.get(chat)!.blocks.length;
      assert.ok((await me.api.expect(422, me.api.post(`/api/v1/chat/group/send/${chat}`, body))).errors[field], label);
      assert.equal(deps.chats.chats.get(chat)!.blocks.length, before, `${label}: nothing stored`);
    }
    const sent = (await me.api.expect(200, me.api.post(`/api/v1/chat/group/send/${drills}`, { message: 'Only you', assistant_ids: [me.assistant('Thinker')] }))).data;
    assert.deepEqual(sent.slice(1).map((a: any) => a.assistant_name), ['Thinker']);
    const all = (await me.api.expect(200, me.api.post(`/api/v1/chat/group/send/${drills}`, { message: 'Everyone' }))).data;
    assert.deepEqual(all.slice(1).map((a: any) => a.assistant_name).sort(), ['Echo', 'Thinker'], 'the deleted one is left out');

    const dm = (await me.api.expect(200, me.api.post(`/api/v1/chat/group/send/${me.chat('Tess Tester')}`, { message: 'Hi Tess' }))).data;
    assert.deepEqual(Object.keys(dm).sort(), ['message_hash', 'message_id', 'user_message_id']);
  });

  it('regenerates one answer, or the answers of chosen assistants to a message', async () => {
    const me = await ada();
    const drills = me.chat('Fault drills');
    const [question, ...answers] = (await me.api.expect(200, me.api.post(`/api/v1/chat/group/send/${drills}`, { message: 'Try again' }))).data;
    await deps.generation.whenIdle();
    const broken = answers.find((a: any) => a.assistant_name === 'Broken');
    deps.generation.pause();
    const fresh = (await me.api.expect(200, me.api.get(`/api/v1/chat/group/network-response/regen/${broken.id}`))).data;
    assert.notEqual(fresh.id, broken.id);
    assert.equal(fresh.message_hash, question.message_hash);
    const reading = readStream(await stream(me.token, question.message_hash));
    deps.generation.resume();
    const read = await reading;
    assert.equal(read.payloads.at(-1).type, 'stream_error');
    const held = deps.chats.findBlock(question.message_hash)!.block.answers;
    assert.equal(held.length, answers.length, 'replaced, not added');
    assert.ok(!held.some((a) => a.id === broken.id));

    const redone = (await me.api.expect(200, me.api.get(`/api/v1/chat/group/user-message/regen/${question.id}?assistant_ids=${me.assistant('Echo')}`))).data;
    assert.deepEqual(redone.map((a: any) => a.assistant_name), ['Echo']);
    await me.api.expect(422, me.api.get(`/api/v1/chat/group/user-message/regen/${question.id}?assistant_ids=${me.assistant('Markdown')}`));
    const tess = standIn.as(await standIn.signIn('tess@quorble.test'));
    await tess.expect(404, tess.get(`/api/v1/chat/group/network-response/regen/${fresh.id}`));
  });
});

describe('answer stream', () => {
  /** An answer held before its first word: `go` lets it run once a stream is attached. */
  async function pending() {
    const me = await ada();
    const chat = me.chat('Team Quorble');
    deps.generation.pause();
    const [question, answer] = (await me.api.expect(200, me.api.post(`/api/v1/chat/group/send/${chat}`, { message: 'a b c d e f g h i j k l' }))).data;
    return { me, chat, question, answer, go: () => deps.generation.resume() };
  }

  it('takes the token from the header or the query, and refuses strangers', async () => {
    const { me, question, go } = await pending();
    go();
    const tess = await standIn.signIn('tess@quorble.test');
    assert.equal((await app.request(`/app/sse-stream?uuid=${question.message_hash}`)).status, 401);
    assert.equal((await app.request(`/app/sse-stream?uuid=${question.message_hash}&token=nope`)).status, 401);
    const byQuery = await readStream(await app.request(`/app/sse-stream?uuid=${question.message_hash}&token=${me.token}`));
    assert.equal(byQuery.payloads.at(-1).type, 'stream_complete');
    assert.equal((await stream(tess, question.message_hash)).status, 200, 'tess is a member of the chat');
    const other = (await me.api.data('/api/v1/chat/groups')).find((c: any) => c.name === 'Formatting').id;
    const [elsewhere] = (await me.api.expect(200, me.api.post(`/api/v1/chat/group/send/${other}`, { message: 'private' }))).data;
    assert.equal((await stream(tess, elsewhere.message_hash)).status, 404);
    assert.equal((await stream(me.token, 'no-such-hash')).status, 404);
  });

  for (const [mode, expectEnding] of [
    ['drop', 'error'],
    ['end-early', 'end'],
    ['unauthorized', 'end'],
  ] as const) {
    it(`fault "${mode}" cuts the stream after two events while the answer goes on to the end`, async () => {
      const { me, chat, question, answer, go } = await pending();
      await control('/stream-fault', { mode, afterEvents: 2 });
      const reading = readStream(await stream(me.token, question.message_hash));
      go();
      const read = await reading;
      assert.equal(read.ending === 'end' ? 'end' : 'error', expectEnding);
      const data = read.payloads.filter((p) => p.type);
      assert.equal(data.length, 2);
      if (mode === 'unauthorized') assert.deepEqual(read.payloads.at(-1), { message: 'Unauthorized' });
      await deps.generation.whenIdle();
      const stored = (await me.api.data(`/api/v1/chat/group/${chat}/since?after=${question.id}`)).messages;
      assert.deepEqual(stored.map((m: any) => [m.id, m.status.sys_name, m.message]), [[answer.id, 'success', 'a b c d e f g h i j k l']]);
      // The next stream is whole again.
      assert.equal((await readStream(await stream(me.token, question.message_hash))).payloads.at(-1).type, 'stream_complete');
    });
  }

  for (const status of [401, 500]) {
    it(`fault "http-${status}" refuses the stream with ${status}`, async () => {
      const { me, question, go } = await pending();
      go();
      await control('/stream-fault', { mode: `http-${status}` });
      assert.equal((await stream(me.token, question.message_hash)).status, status);
      assert.equal((await stream(me.token, question.message_hash)).status, 200);
    });
  }
});

describe('local answers', () => {
  async function localSend(body: Record<string, unknown>) {
    const me = await ada();
    const chat = me.chat('On my machine');
    const [question, answer] = (await me.api.expect(200, me.api.post(`/api/v1/chat/group/send/${chat}`, { message: 'Hi', ...body }))).data;
    return { me, chat, question, answer };
  }
  const complete = (api: ReturnType<typeof standIn.as>, uuid: string, body: unknown) => api.post(`/api/v2/network-response/${uuid}/complete-local`, body);

  it('wait for the asker’s client, store its text once, and show it to a stream', async () => {
    const { me, question, answer } = await localSend({ supports_local_llm: true, web_search: false });
    assert.equal(answer.status.sys_name, 'in_queue');
    const reading = readStream(await stream(me.token, question.message_hash));
    const done = (await me.api.expect(200, complete(me.api, answer.id, { response: 'Hello from here', local_model_id: SEEDED_LOCAL_MODEL_ID, tokens_used: 37 }))).data;
    assert.deepEqual([done.status.sys_name, done.message], ['success', 'Hello from here']);
    const read = await reading;
    assert.deepEqual(read.payloads.at(-1).data.full_response, 'Hello from here');
    await me.api.expect(409, complete(me.api, answer.id, { response: 'again' }));
    const log = (await (await app.request('/__control/local-completions')).json()) as { completions: any[] };
    assert.deepEqual(log.completions.map((c) => [c.uuid, c.response, c.local_model_id, c.tokens_used]), [[answer.id, 'Hello from here', SEEDED_LOCAL_MODEL_ID, 37]]);
  });

  it('store a reported failure as an error, never as the answer', async () => {
    const { me, answer } = await localSend({ supports_local_llm: true });
    const done = (await me.api.expect(200, complete(me.api, answer.id, { response: 'half an ans', error: 'The local model returned no output.' }))).data;
    assert.deepEqual([done.status.sys_name, done.error_type, done.error_message, done.message], ['error', 'local_llm_error', 'The local model returned no output.', 'half an ans']);
    for (const body of [{ response: 5 }, { response: 'x', tokens_used: -1 }, { response: 'x', error: {} }]) {
      const fresh = await localSend({ supports_local_llm: true });
      await me.api.expect(422, complete(me.api, fresh.answer.id, body));
    }
  });

  it('fail at once for a client that cannot run local models', async () => {
    const { answer } = await localSend({ supports_local_llm: false });
    assert.deepEqual([answer.status.sys_name, answer.error_type], ['error', 'local_llm_error']);
  });

  it('announce the start with the web search results when the service searched first', async () => {
    const { me, question, answer } = await localSend({ supports_local_llm: true, web_search: true });
    const read = await readStream(await stream(me.token, question.message_hash), (s) => s.payloads.some((p) => p.type === 'local_llm_start'));
    const start = read.payloads.find((p) => p.type === 'local_llm_start').data;
    assert.equal(start.uuid, answer.id);
    assert.equal(start.local_model_id, SEEDED_LOCAL_MODEL_ID);
    assert.equal(typeof start.web_search.summary, 'string');
    assert.equal(start.web_search.citations.length, 2);
    // A stream that attaches later is told again.
    const again = await readStream(await stream(me.token, question.message_hash), (s) => s.payloads.some((p) => p.type === 'local_llm_start'));
    assert.ok(again.payloads.some((p) => p.type === 'local_llm_start'));
  });

  it('take the answer only from the person who asked', async () => {
    const me = await ada();
    const team = me.chat('Team Quorble');
    deps.chats.chats.get(team)!.assistants.push({ id: me.assistant('Local Qwen'), state: 'active' });
    const tess = standIn.as(await standIn.signIn('tess@quorble.test'));
    const sent = (await tess.expect(200, tess.post(`/api/v1/chat/group/send/${team}`, { message: 'Local please', assistant_ids: [me.assistant('Local Qwen')], supports_local_llm: true }))).data;
    await me.api.expect(403, complete(me.api, sent[1].id, { response: 'not mine to give' }));
    await tess.expect(200, complete(tess, sent[1].id, { response: 'from tess’s machine' }));
  });
});

describe('files', () => {
  it('uploads within the limit, sends the file, and lets only the chat’s people download it', async () => {
    const me = await ada();
    const form = (bytes: number) => {
      const f = new FormData();
      f.append('file', new File([new Uint8Array(bytes).fill(65)], 'notes.txt', { type: 'text/plain' }));
      return f;
    };
    const file = (await me.api.expect(201, me.api.post('/api/v1/user/file/upload', form(1000)))).data;
    assert.deepEqual([file.file_name, file.file_size, file.file_mime_type], ['notes.txt', 1000, 'text/plain']);
    await me.api.expect(422, me.api.post('/api/v1/user/file/upload', new FormData()));
    await control('/config', { uploadLimitBytes: 500 });
    assert.match((await me.api.expect(413, me.api.post('/api/v1/user/file/upload', form(1000)))).message, /larger than/);
    assert.equal((await me.api.post('/api/v1/user/file/upload', form(100 * 1024))).status, 413, 'refused before the body is read');

    const sent = (await me.api.expect(200, me.api.post(`/api/v1/chat/group/send/${me.chat('Team Quorble')}`, { message: '', file_ids: [file.id] }))).data;
    assert.equal(sent[0].files[0].id, file.id);
    const tess = await standIn.signIn('tess@quorble.test');
    const download = await app.request(`/app/api/v1/user/file/${file.id}/download?token=${tess}`);
    assert.equal(download.status, 200);
    assert.equal((await download.arrayBuffer()).byteLength, 1000);
    assert.equal(download.headers.get('x-content-type-options'), 'nosniff');
    assert.equal((await app.request(`/app/api/v1/user/file/${file.id}/download`)).status, 401);
    const own = (await me.api.expect(201, me.api.post('/api/v1/user/file/upload', form(10)))).data;
    assert.equal((await app.request(`/app/api/v1/user/file/${own.id}/download?token=${tess}`)).status, 404, 'not sent to tess');
  });
});
