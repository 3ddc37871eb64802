/**
 * The lived-in accounts: ada's chats over every date section of the home list (relative to the
 * stand-in's clock, so the sections stay right on any day), a folder, a long chat, a chat of rich and
 * hostile Markdown, and chats shared with tess; assistants of every scripted model and a local one.
 */
import { GEMINI_NETWORK_ID, LOCAL_NETWORK_ID, SCRIPTED_NETWORK_ID } from './catalog.ts';
import type { ChatStore } from './chats.ts';
import type { Assistant, AssistantSettings, Chat, MessageType } from './model.ts';
import type { People } from './people.ts';

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/** Catalog id of the first desktop model, the one the end-to-end tests install the tiny test model as. */
export const SEEDED_LOCAL_MODEL_ID = 'qwen2.5-7b';
export const LONG_CHAT_MESSAGES = 300;

export const MARKDOWN_ANSWER = [
  '## What I can show',
  '',
  'Some **bold**, some _italic_, `inline code` and a [link to the docs](https://example.com/docs "Docs")',
  'or a mail to [the team](mailto:team@quorble.test).',
  '',
  '```ts',
  'export function greet(name: string): string {',
  '  return `Hello, ${name}!`;',
  '}',
  '```',
  '',
  '| Model | Speed | Notes |',
  '|---|:---:|---|',
  '| Echo | fast | repeats you |',
  '| Slow | slow | takes its time |',
  '',
  '1. First point',
  '2. Second point',
  '   - a nested item',
  '   - another one',
  '',
  '> A quote, to close with.',
].join('\n');

/** Texts that must stay inert however they are rendered. */
export const HOSTILE_TEXTS = [
  "<script>alert('owned')</script> A script tag in a message.",
  '[click me](javascript:alert(document.cookie)) and [a data link](data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==)',
  '<img src="x" onerror="alert(1)"> An image that runs code when it fails.',
  '<a href="javascript:alert(1)">a raw anchor</a>, &lt;b&gt;entities&lt;/b&gt;, ![img](javascript:alert(2)) and <iframe src="https://example.com"></iframe>',
  'line one<br>line two<br/>line three',
];

function settings(model: string, types: MessageType[] = ['text_to_text']): AssistantSettings {
  return { model, max_tokens: 4096, temperature: 1, allowed_message_types: types, allowed_file_types: [] };
}

function scripted(store: ChatStore, ownerId: number, name: string, model: string, types?: MessageType[]): Assistant {
  return store.addAssistant(ownerId, { name, networkId: SCRIPTED_NETWORK_ID, settings: settings(model, types) });
}

/** Local midnight of the day of `now`; the date sections of the home list are cut at local midnights. */
function midnightOf(now: number): number {
  const date = new Date(now);
  date.setHours(0, 0, 0, 0);
  return date.getTime();
}

interface Exchange {
  author: number;
  text: string;
  answer?: string;
  answerError?: string;
}

/** Writes the exchanges into the chat, evenly spaced and ending at `endAt`, answered by the chat's first assistant. */
function converse(store: ChatStore, chat: Chat, endAt: number, exchanges: Exchange[], spacing = 2 * MINUTE): void {
  const assistant = store.assistants.get(chat.assistants[0]?.id ?? '');
  exchanges.forEach((x, i) => {
    const at = endAt - (exchanges.length - 1 - i) * spacing - (assistant ? 30_000 : 0);
    const block = store.addBlock(chat, { authorId: x.author, text: x.text, createdAt: at, messageType: 'text_to_text', fileIds: [], selectedMessageIds: [] });
    if (!assistant || (x.answer === undefined && x.answerError === undefined)) return;
    store.addAnswer(chat, block, assistant, {
      createdAt: at + 30_000,
      text: x.answer ?? '',
      state: x.answerError ? 'error' : 'success',
      errorType: x.answerError ? 'api_provider_error' : null,
      errorMessage: x.answerError ?? null,
    });
  });
  chat.updatedAt = endAt;
  chat.createdAt = Math.min(chat.createdAt, chat.blocks[0]?.question.createdAt ?? endAt);
  for (const id of [chat.ownerId, ...chat.memberIds]) chat.seenAt.set(id, endAt);
}

export interface SeedUsers {
  ada: number;
  tess: number;
}

export function seedChats(store: ChatStore, { ada, tess }: SeedUsers): void {
  const now = store.now();
  const midnight = midnightOf(now);
  // Today's chats sit between midnight and now, however early in the day the stand-in starts.
  const today = (fraction: number) => midnight + Math.floor((now - midnight) * fraction);
  // That many days before today, at the given local hour.
  const daysBefore = (days: number, hour = 18) => midnight - days * DAY + hour * HOUR;

  const echo = scripted(store, ada, 'Echo', 'echo', ['text_to_text', 'file_to_text', 'image_to_text']);
  const markdown = scripted(store, ada, 'Markdown', 'markdown');
  const slow = scripted(store, ada, 'Slow', 'slow');
  const broken = scripted(store, ada, 'Broken', 'broken');
  const silent = scripted(store, ada, 'Silent', 'silent');
  const thinker = scripted(store, ada, 'Thinker', 'thinker');
  store.addAssistant(ada, {
    name: 'Gemini Helper',
    networkId: GEMINI_NETWORK_ID,
    prompt: 'You are a helpful assistant.',
    settings: settings('gemini-3.5-flash', ['text_to_text', 'file_to_text', 'image_to_text']),
  });
  const local = store.addAssistant(ada, {
    name: 'Local Qwen',
    networkId: LOCAL_NETWORK_ID,
    settings: { ...settings(SEEDED_LOCAL_MODEL_ID), local_model_id: SEEDED_LOCAL_MODEL_ID },
  });
  const tessEcho = scripted(store, tess, 'Echo', 'echo');

  const writing = store.addAssistantFolder(ada, 'Writing', '#8b5cf6');
  const faults = store.addAssistantFolder(ada, 'Fault drills', '#ef4444');
  markdown.folderId = writing.id;
  thinker.folderId = writing.id;
  for (const a of [slow, broken, silent]) a.folderId = faults.id;

  const research = store.addFolder(ada, 'Research', '#22c55e');
  store.addFolder(ada, 'Ideas', '#f97316');

  const chat = (name: string, assistants: Assistant[], extra: Partial<Chat> = {}) =>
    store.createChat({ name, ownerId: ada, assistants: assistants.map((a) => ({ id: a.id, state: 'active' as const })), ...extra });

  // Today
  const formatting = chat('Formatting', [markdown]);
  converse(store, formatting, today(0.9), [
    { author: ada, text: 'Show me everything you can format.', answer: MARKDOWN_ANSWER },
    ...HOSTILE_TEXTS.map((text) => ({ author: ada, text, answer: `You wrote:\n\n${text}` })),
  ]);

  const team = chat('Team Quorble', [echo], { memberIds: [tess], createdAt: daysBefore(3) });
  converse(store, team, today(0.8), [
    { author: ada, text: 'Morning! Shall we plan the release notes here?', answer: 'Morning! Shall we plan the release notes here?' },
    { author: tess, text: "Yes, I'll draft the list of changes.", answer: "Yes, I'll draft the list of changes." },
    { author: tess, text: '@echo can you repeat the plan back?', answer: 'can you repeat the plan back?' },
  ]);
  // ada has not read tess's last message yet.
  team.seenAt.set(ada, team.blocks[1]!.answers[0]!.createdAt);

  const onMyMachine = chat('On my machine', [local]);
  converse(store, onMyMachine, today(0.7), [
    { author: ada, text: 'Say hello from my own computer.', answer: 'Hello from your own computer!' },
  ]);

  const drills = chat('Fault drills', [echo, broken, thinker]);
  converse(store, drills, today(0.6), [
    { author: ada, text: 'Everyone, introduce yourselves.', answer: 'Everyone, introduce yourselves.' },
  ]);
  store.addAnswer(drills, drills.blocks[0]!, broken, {
    createdAt: today(0.6) + 1000,
    text: 'Everyone, intro',
    state: 'error',
    errorType: 'api_provider_error',
    errorMessage: 'The model provider failed mid-answer.',
  });

  // Yesterday
  const direct = store.createChat({ name: '', ownerId: ada, memberIds: [tess], isDm: true, createdAt: daysBefore(10) });
  converse(store, direct, daysBefore(1, 13), [
    { author: tess, text: 'Lunch at noon?' },
    { author: ada, text: 'Sure, see you there!' },
    { author: tess, text: 'Great. I booked a table.' },
  ]);
  direct.seenAt.set(ada, direct.blocks[1]!.question.createdAt);

  const long = chat('Long history', [echo], { createdAt: daysBefore(20) });
  const exchanges: Exchange[] = [];
  for (let i = 1; i <= LONG_CHAT_MESSAGES / 2; i++) {
    exchanges.push({ author: ada, text: `Question ${i}: what comes after ${i}?`, answer: `Answer ${i}: ${i + 1} comes after ${i}.` });
  }
  converse(store, long, daysBefore(1, 20), exchanges, 10 * MINUTE);

  // This week
  const plan = chat('Weekly plan', [thinker]);
  converse(store, plan, daysBefore(3), [{ author: ada, text: 'What should I focus on this week?', answer: 'Finish the release notes, then rest.' }]);
  const paper = chat('Paper notes', [markdown]);
  converse(store, paper, daysBefore(4), [{ author: ada, text: 'Summarise the attention paper.', answer: 'Attention lets each token weigh every other token.' }]);
  paper.folderOf.set(ada, research.id);

  // This month
  const trip = chat('Trip ideas', [echo]);
  converse(store, trip, daysBefore(12), [{ author: ada, text: 'Ideas for a weekend by the sea?', answer: 'Ideas for a weekend by the sea?' }]);
  trip.pinnedAt.set(ada, daysBefore(2));
  const review = chat('Literature review', [thinker]);
  converse(store, review, daysBefore(15), [{ author: ada, text: 'Which surveys cover retrieval?', answer: 'Start with the recent surveys on retrieval-augmented generation.' }]);
  review.folderOf.set(ada, research.id);
  const recipes = chat('Recipe drafts', [echo]);
  converse(store, recipes, daysBefore(20), [{ author: ada, text: 'A quick pasta for two?', answer: 'A quick pasta for two?' }]);

  // Older
  const archive = chat('Archive', [echo]);
  converse(store, archive, daysBefore(90), [{ author: ada, text: 'Old notes.', answer: 'Old notes.' }]);
  const untitled = chat('', [echo]);
  converse(store, untitled, daysBefore(45), [{ author: ada, text: 'A chat that never got a name.', answer: 'A chat that never got a name.' }]);

  // tess's own chat, which ada does not see.
  const tessOwn = store.createChat({ name: "Tess's drafts", ownerId: tess, assistants: [{ id: tessEcho.id, state: 'active' }] });
  converse(store, tessOwn, today(0.5), [{ author: tess, text: 'Private draft.', answer: 'Private draft.' }]);
}

const BULK_TEXTS = [
  'Short one.',
  'A longer message with **bold** text, `code` and a [link](https://example.com) to make the renderer work.',
  '- a list\n- of three\n- items',
  '```js\nconsole.log("bulk");\n```',
  'A paragraph that runs on for a while so that the block wraps over more than one line on a phone-sized window, as real answers do.',
];

/** `chats` more chats for ada, one every 37 minutes back in time, and one chat "Bulk" of `messages` messages. */
export function seedBulk(store: ChatStore, ada: number, chats: number, messages: number): Chat {
  const now = store.now();
  const assistant = store.assistantsOf(ada).find((a) => a.settings.model === 'echo');
  const assistants = assistant ? [{ id: assistant.id, state: 'active' as const }] : [];
  for (let i = 1; i <= chats; i++) {
    const chat = store.createChat({ name: `Bulk chat ${i}`, ownerId: ada, assistants, createdAt: now - i * 37 * MINUTE });
    chat.updatedAt = now - i * 37 * MINUTE;
  }
  const bulk = store.createChat({ name: 'Bulk', ownerId: ada, assistants, createdAt: now - messages * MINUTE });
  const exchanges: Exchange[] = [];
  // An odd count starts with a question that has no answer.
  if (messages % 2 === 1) exchanges.push({ author: ada, text: 'Bulk message 0' });
  for (let i = 1; i <= Math.floor(messages / 2); i++) {
    exchanges.push({ author: ada, text: `Bulk question ${i}. ${BULK_TEXTS[i % BULK_TEXTS.length]}`, answer: `Bulk answer ${i}. ${BULK_TEXTS[(i + 2) % BULK_TEXTS.length]}` });
  }
  converse(store, bulk, now, exchanges, MINUTE);
  return bulk;
}

/** ada and tess are contacts; ada's notifications tell of what she has not read yet. */
export function seedPeople(people: People, chats: ChatStore, { ada, tess }: SeedUsers): void {
  people.befriend(ada, tess);
  const from = { from_user: 'Tess Tester', from_user_id: tess };
  for (const chat of chats.chatsOf(ada)) {
    const unread = chat.blocks.filter((b) => b.question.authorId === tess && b.question.createdAt > (chat.seenAt.get(ada) ?? 0));
    for (const block of unread) {
      const type = chat.isDm ? 'new_dm_message' : 'new_message_in_shared_chat';
      people.notify(ada, type, { ...from, chat_uuid: chat.id, chat_name: chat.isDm ? 'Tess Tester' : chat.name }, block.question.createdAt);
    }
  }
  const formatting = chats.chatsOf(ada).find((c) => c.name === 'Formatting');
  const done = people.notify(ada, 'ai_response_ready', { chat_uuid: formatting?.id, chat_name: 'Formatting' }, chats.now() - 3 * HOUR);
  if (done) done.isRead = true;
  const tessPresence = people.presenceOf(tess);
  tessPresence.lastSeenAt = chats.now() - 20 * MINUTE;
}
