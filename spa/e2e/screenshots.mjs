#!/usr/bin/env node
/**
 * Screenshots of the client's screens for looking at them: every scene in both themes, in a wide
 * (1600x1000) and a narrow (500x800) window, against the stand-in service.
 *   node e2e/screenshots.mjs <output directory> [scene name filter…]
 * Scenes that need the desktop host get a scripted bridge in the page (models, an update offer).
 * Fixture scenes show a page of e2e/fixtures (one part of the client on its own), served beside.
 */
import { mkdirSync, rmSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { launchBrowser } from './lib/browser.mjs';
import { buildClient } from './lib/build.mjs';
import { serveFixturePage } from './lib/fixture-pages.mjs';
import { freePort } from './lib/processes.mjs';
import { trackQuiet } from './lib/quiet.mjs';
import { control, startStandIn } from './lib/stand-in.mjs';

const [outArg, ...filters] = process.argv.slice(2);
if (!outArg) {
  console.error('usage: node e2e/screenshots.mjs <output directory> [scene filter…]');
  process.exit(2);
}
const outDir = resolve(outArg);
mkdirSync(outDir, { recursive: true });

const SIZES = { wide: { width: 1600, height: 1000 }, narrow: { width: 500, height: 800 } };
const THEMES = ['light', 'dark'];
const PASSWORD = 'quorble-demo';

/** Runs in the page before the client: a bridge whose commands answer from a small table. */
function fakeDesktopHost() {
  // Kept in step with LLM_PORT below: this function runs in the page, apart from this file.
  const LLM_PORT = 51234;
  // The host outlives a reload of the page, and so does the server it runs.
  const RUNNING_KEY = 'scripted-host-running';
  let running = JSON.parse(sessionStorage.getItem(RUNNING_KEY) ?? 'null');
  const setRunning = (value) => {
    running = value;
    sessionStorage.setItem(RUNNING_KEY, JSON.stringify(value));
  };
  const installed = new Set(['qwen2.5-7b-instruct-q4_k_m.gguf']);
  const answers = {
    system_total_ram: () => 16 * 1024 ** 3,
    download_free_disk: () => 120e9,
    download_installed_bytes: () => 1.1e9,
    download_status: ({ fileName, totalBytes }) =>
      installed.has(fileName)
        ? { status: 'installed', bytes_written: totalBytes, total_bytes: totalBytes }
        : { status: 'idle', bytes_written: 0, total_bytes: totalBytes },
    llm_start: ({ modelId, ctx }) => {
      setRunning({ modelId, ctx: ctx ?? 4096 });
      return { port: LLM_PORT, pid: 4242, model_id: modelId };
    },
    llm_stop: () => {
      setRunning(null);
      return null;
    },
    // A failing download and reading aloud, for the scenes that show how failures read.
    download_start: () => Promise.reject('request failed: Could not resolve host: huggingface.co'),
    tts_speak: () => Promise.reject('audio output failed: No such file or directory'),
    files_save_text: ({ fileName }) =>
      window.__QUORBLE_SCENE_SAVE_FAILS__
        ? Promise.reject('cannot save file: /home/ada/Downloads: Permission denied')
        : { path: `/home/ada/Downloads/${fileName.replace(/\.txt$/, ' (2).txt')}` },
    llm_status: () =>
      running === null
        ? { running: false, port: null, model_id: null, ctx: null, memory_bytes: null }
        : { running: true, port: LLM_PORT, model_id: running.modelId, ctx: running.ctx, memory_bytes: 4.9e9 + running.ctx * 57344 },
  };
  const current = {
    label: 'main',
    isMaximized: async () => false,
    onResized: async () => () => undefined,
    minimize: async () => undefined,
    toggleMaximize: async () => undefined,
    close: async () => undefined,
  };
  window.__QUORBLE_INTERNALS__ = {};
  window.__QUORBLE__ = {
    invoke: async (name, args = {}) => {
      const answer = answers[name];
      if (!answer) throw `command ${name} not found`;
      return answer(args);
    },
    listen: async () => () => undefined,
    window: { getCurrent: () => current },
    app: { getVersion: async () => '1.3.3', getName: async () => 'Quorble' },
    updater: {
      check: async () => {
        if (window.__QUORBLE_SCENE_OFFLINE__) throw new Error('Could not resolve host: updates.quorble.app');
        return { version: '1.4.0', body: 'Faster start.\nFixes for the tray icon.', date: '2025-01-01' };
      },
      downloadAndInstall: () => new Promise(() => undefined),
    },
    process: { exit: async () => undefined, relaunch: async () => undefined },
  };
}

/** The port the scripted host "starts" its model server on; the page's requests to it are answered by `serveLocalModel`. */
const LLM_PORT = 51234;

/** The local chat of the served model, with one question and its answer kept from before (or `turns`). */
async function openLocalChatWithTurns(page, origin, turns = null) {
  await page.goto(`${origin}/login`);
  await page.evaluate(
    (kept) => localStorage.setItem('@quorble:local-chat:qwen2.5-7b', JSON.stringify(kept)),
    turns ?? [
      { id: 'u1', role: 'user', content: 'What is a GGUF file?' },
      { id: 'a1', role: 'assistant', content: 'A single file that holds a quantised model and its tokenizer.' },
    ],
  );
  await serveLocalModel(page);
  await page.goto(`${origin}/local-chat/qwen2.5-7b`);
}

/** Opens the served model's chat, which loads it, and waits until it is loaded. */
async function loadModelInItsChat(page, origin) {
  await serveLocalModel(page);
  await page.goto(`${origin}/local-chat/qwen2.5-7b`);
  await page.getByTestId('loaded-model-eject').waitFor();
}

/** A conversation longer than the half of a 4096-token context that the question may use. */
function longConversation() {
  const turns = [];
  for (let i = 1; i <= 12; i += 1) {
    turns.push({ id: `u${i}`, role: 'user', content: `Question ${i}: ${'Tell me more about quantisation. '.repeat(12)}` });
    turns.push({ id: `a${i}`, role: 'assistant', content: `Answer ${i}: ${'Quantisation stores weights in fewer bits. '.repeat(20)}` });
  }
  return turns;
}

/**
 * Answers the local model server's requests: ready at once (or never, with `loading`), the context
 * the scripted host started it with, a count of one token per four characters, and a short answer
 * with the server's timings.
 */
async function serveLocalModel(page, { loading = false } = {}) {
  const cors = { 'Access-Control-Allow-Origin': '*', 'Access-Control-Allow-Headers': 'Content-Type' };
  await page.route(`http://127.0.0.1:${LLM_PORT}/**`, async (route) => {
    const path = new URL(route.request().url()).pathname;
    if (route.request().method() === 'OPTIONS') return route.fulfill({ status: 204, headers: cors });
    if (path === '/health') return loading ? undefined : route.fulfill({ status: 200, headers: cors, json: { status: 'ok' } });
    if (path === '/props') {
      // Asked by a page being navigated away, the answer no longer matters.
      const ctx = await page
        .evaluate(() => JSON.parse(sessionStorage.getItem('scripted-host-running') ?? 'null')?.ctx ?? 4096)
        .catch(() => 4096);
      return route.fulfill({ status: 200, headers: cors, json: { default_generation_settings: { n_ctx: ctx } } });
    }
    if (path === '/tokenize') {
      const { content } = route.request().postDataJSON();
      return route.fulfill({ status: 200, headers: cors, json: { tokens: new Array(Math.ceil(content.length / 4)).fill(1) } });
    }
    const pieces = ['Quantised ', 'models ', 'trade ', 'a little ', 'accuracy ', 'for ', 'much ', 'less ', 'memory.'];
    const chunk = (delta, finish, extra = {}) => `data: ${JSON.stringify({ choices: [{ delta, finish_reason: finish }], ...extra })}\n\n`;
    const body =
      pieces.map((content) => chunk({ content }, null)).join('') +
      chunk({}, 'stop', { timings: { predicted_n: pieces.length, predicted_per_second: 18.4 } }) +
      'data: [DONE]\n\n';
    return route.fulfill({ status: 200, headers: { ...cors, 'Content-Type': 'text/event-stream' }, body });
  });
}

const fixtures = new Map();

/** Opens a fixture page (served on first use); its outside addresses (sample links, images) are never fetched. */
async function openFixture(page, name, query = '') {
  if (!fixtures.has(name)) fixtures.set(name, serveFixturePage(name));
  const fixture = await fixtures.get(name);
  await page.route('**/*', (route) => (route.request().url().startsWith(fixture.origin) ? route.continue() : route.abort()));
  await page.goto(fixture.url + query);
}

/** Every message rendered, and every code block that names a grammar the renderer knows highlighted. */
async function messageTextReady(page) {
  await page.waitForFunction(() => document.querySelector('.message-text') && !document.querySelector('.message-text__plain'));
  await page.waitForFunction(() =>
    [...document.querySelectorAll('[data-testid="code-block"]')].every(
      (b) => !/^(python|ts)$/.test(b.querySelector('.md-code__language').textContent) || b.querySelector('code').dataset.highlighted === 'true',
    ),
  );
}

async function signIn(page, origin) {
  await page.goto(`${origin}/login`);
  await page.getByLabel('Email').fill('ada@quorble.test');
  await page.getByLabel('Password', { exact: true }).fill(PASSWORD);
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
  await page.locator('[data-testid="shell-wide"], [data-testid="shell-narrow"]').first().waitFor();
}

async function openDebugLogsWithAnEntry(page, origin) {
  await page.evaluate(() =>
    localStorage.setItem(
      '@quorble:debug:logs',
      JSON.stringify([{ id: '1-a', ts: Date.now(), level: 'error', tag: 'desktop-updater', message: '[desktop-updater] update check/install failed' }]),
    ),
  );
  await page.goto(`${origin}/profile/debug-logs`);
}

/** Exports and waits for the line that says how it went. */
const exportDebugLogs = (outcomeTestId) => async (page) => {
  await page.getByRole('button', { name: 'Export' }).click();
  await page.getByTestId(outcomeTestId).waitFor();
};

/** name → how to reach it; `desktop` scenes run with the scripted bridge; `ready` waits before the picture. */
const SCENES = [
  { name: 'message-text', open: (page) => openFixture(page, 'message-text'), ready: messageTextReady, fullPage: true },
  { name: 'message-text-hostile', open: (page) => openFixture(page, 'message-text', '?show=hostile'), ready: messageTextReady },
  { name: 'login', open: (page, origin) => page.goto(`${origin}/login`) },
  {
    name: 'login-error',
    open: async (page, origin) => {
      await page.goto(`${origin}/login`);
      await page.getByLabel('Email').fill('ada@quorble.test');
      await page.getByLabel('Password', { exact: true }).fill('wrong');
      await page.getByRole('button', { name: 'Sign in', exact: true }).click();
      await page.getByRole('alert').waitFor();
    },
  },
  { name: 'register', open: (page, origin) => page.goto(`${origin}/register`) },
  { name: 'forgot-password', open: (page, origin) => page.goto(`${origin}/forgot-password`) },
  { name: 'chats', signedIn: true, path: '/home' },
  { name: 'new-chat', signedIn: true, path: '/chat-create', ready: (page) => page.getByTestId('new-chat').waitFor() },
  {
    name: 'chat-open',
    signedIn: true,
    path: '/home',
    then: async (page) => {
      await page.getByTestId('chat-list').getByText('Formatting').first().click();
      await page.locator('[data-testid="chat-screen"][data-fresh="true"]').waitFor();
      await page.getByTestId('message-answer').last().hover();
    },
  },
  {
    name: 'chats-search',
    signedIn: true,
    path: '/home',
    then: async (page) => {
      await page.getByLabel('Search chats').fill('notes');
      await page.locator('[data-testid="chat-list"][data-search="notes"]').waitFor();
    },
  },
  {
    name: 'chats-end',
    signedIn: true,
    path: '/home',
    then: async (page) => {
      // The list's last rows, where the narrow window's new-chat button floats.
      const scroller = page.locator('.chat-list__scroller');
      await scroller.waitFor();
      // A virtualised list grows as it renders the rows it scrolls to: scroll until it stops growing.
      let height = -1;
      for (let i = 0; i < 30; i += 1) {
        const now = await scroller.evaluate((node) => {
          node.scrollTop = node.scrollHeight;
          return node.scrollHeight;
        });
        if (now === height) break;
        height = now;
        await page.waitForTimeout(150);
      }
    },
  },
  ...['Team Quorble', 'Formatting', 'Fault drills', 'Long history'].map((chat) => ({
    name: `chat-${chat.toLowerCase().replace(/\s+/g, '-')}`,
    signedIn: true,
    path: '/home',
    then: async (page) => {
      // The list is virtualised: a chat below the fold is found through the search.
      await page.getByLabel('Search chats').fill(chat);
      await page.locator(`[data-testid="chat-list"][data-search="${chat}"]`).waitFor();
      await page.getByTestId('chat-list').getByRole('link', { name: new RegExp(chat) }).first().click();
      await page.locator('[data-testid="chat-screen"][data-fresh="true"] [data-testid="message-block"]').first().waitFor();
    },
  })),
  { name: 'profile', signedIn: true, path: '/profile' },
  { name: 'page-header', signedIn: true, path: '/profile/nickname', ready: (page) => page.getByTestId('page-back').waitFor() },
  { name: 'tab-bar', signedIn: true, path: '/home' },
  {
    name: 'tab-bar-more',
    signedIn: true,
    path: '/profile',
    // The menu is the narrow window's; the wide one shows the sidebar instead.
    then: async (page) => {
      const more = page.getByTestId('tab-bar-more');
      if (await more.isVisible()) {
        await more.click();
        await page.getByRole('menuitem').first().waitFor();
      }
    },
  },
  { name: 'not-available', signedIn: true, path: '/folder/f1/wiki', ready: (page) => page.getByTestId('not-available').waitFor() },
  { name: 'change-password', signedIn: true, path: '/profile/change-password' },
  { name: 'two-factor', signedIn: true, path: '/profile/two-factor' },
  { name: 'nickname', signedIn: true, path: '/profile/nickname' },
  { name: 'debug-logs', signedIn: true, path: '/profile/debug-logs' },
  { name: 'desktop-profile', signedIn: true, desktop: true, path: '/profile' },
  { name: 'local-models', signedIn: true, desktop: true, path: '/profile/local-models' },
  {
    name: 'local-model-sheet',
    signedIn: true,
    desktop: true,
    path: '/profile/local-models',
    then: (page) => page.getByRole('button', { name: /^Mistral 7B/ }).first().click(),
  },
  {
    name: 'local-model-context',
    signedIn: true,
    desktop: true,
    path: '/profile/local-models',
    then: (page) => page.getByRole('button', { name: /^Llama 3\.1 8B/ }).first().click(),
  },
  {
    // The loaded model starts again with the size chosen for it.
    name: 'local-model-context-loaded',
    signedIn: true,
    desktop: true,
    open: async (page, origin) => {
      await loadModelInItsChat(page, origin);
      await page.goto(`${origin}/profile/local-models`);
    },
    then: async (page) => {
      await page.getByRole('button', { name: /^Qwen 2\.5 7B/ }).first().click();
      await page.getByTestId('local-model-context').selectOption('16384');
    },
    ready: (page) => page.getByText('Loaded now with 16,384 tokens.').waitFor(),
  },
  {
    // Reloaded while the host still runs the model: the page shows it loaded.
    name: 'local-models-after-reload',
    signedIn: true,
    desktop: true,
    open: async (page, origin) => {
      await loadModelInItsChat(page, origin);
      await page.goto(`${origin}/profile/local-models`);
      await page.reload();
    },
    ready: (page) => page.getByTestId('local-model-status').getByText(/in memory/).waitFor(),
  },
  {
    name: 'local-model-delete',
    signedIn: true,
    desktop: true,
    path: '/profile/local-models',
    then: async (page) => {
      await page.locator('[data-testid="local-model-action-qwen2.5-7b"]').click();
      await page.locator('[data-testid="local-model-delete"]').waitFor();
    },
  },
  {
    name: 'local-chat',
    desktop: true,
    open: openLocalChatWithTurns,
    then: async (page) => {
      await page.getByTestId('loaded-model-eject').waitFor();
      await page.getByTestId('local-chat-input').fill('Why are the models quantised?');
      await page.getByTestId('local-chat-send').click();
      await page.getByTestId('local-chat-speed').waitFor();
    },
  },
  {
    name: 'local-chat-trimmed',
    desktop: true,
    open: async (page, origin) => {
      // The answer takes a while to wait for: no update offer may cover it meanwhile.
      await page.addInitScript(() => (window.__QUORBLE_SCENE_OFFLINE__ = true));
      await openLocalChatWithTurns(page, origin, longConversation());
    },
    then: async (page) => {
      await page.getByTestId('loaded-model-eject').waitFor();
      await page.getByTestId('local-chat-input').fill('And what does it cost?');
      await page.getByTestId('local-chat-send').click();
      await page.getByTestId('local-chat-speed').waitFor();
    },
    ready: (page) => page.getByTestId('local-chat-trimmed').waitFor(),
  },
  {
    name: 'local-chat-read-aloud-failed',
    desktop: true,
    open: openLocalChatWithTurns,
    then: async (page) => {
      await page.getByTestId('local-chat-read-aloud').first().click();
      await page.getByText('Could not read aloud').waitFor();
    },
  },
  {
    name: 'local-chat-loading',
    desktop: true,
    // The model never becomes ready: its health request stays open.
    quiet: false,
    open: async (page, origin) => {
      await serveLocalModel(page, { loading: true });
      await page.goto(`${origin}/local-chat/qwen2.5-7b`);
    },
    ready: (page) => page.getByTestId('loaded-model-cancel').waitFor(),
  },
  {
    name: 'local-models-loaded',
    signedIn: true,
    desktop: true,
    open: async (page, origin) => {
      await loadModelInItsChat(page, origin);
      await page.getByRole('button', { name: 'Back' }).first().click();
      await page.getByTestId('local-models-screen').waitFor();
    },
    ready: (page) => page.getByTestId('local-model-status').getByText(/in memory/).waitFor(),
  },
  {
    name: 'chats-local-models',
    signedIn: true,
    desktop: true,
    open: async (page, origin) => {
      await serveLocalModel(page);
      await page.goto(`${origin}/home`);
    },
    then: async (page) => {
      await page.getByTestId('local-models-group-qwen2.5-7b').getByRole('link').first().click();
      await page.getByTestId('loaded-model-eject').waitFor();
      await page.goBack();
      await page.getByTestId('local-models-group-qwen2.5-7b').getByText(/^Loaded · /).first().waitFor();
    },
  },
  { name: 'assistants', signedIn: true, path: '/assistants', ready: (page) => page.getByTestId('ungrouped-section').waitFor() },
  {
    name: 'assistants-quick-chat-model',
    signedIn: true,
    path: '/assistants',
    then: async (page) => {
      await page.getByTestId('ungrouped-section').waitFor();
      await page.getByRole('button', { name: 'More' }).first().click();
      await page.getByTestId('quick-chat-model').click();
      await page.getByTestId('quick-chat-settings').waitFor();
    },
  },
  { name: 'assistant-groups', signedIn: true, path: '/assistant-groups', ready: (page) => page.getByText('Writing').first().waitFor() },
  {
    name: 'assistant-group',
    signedIn: true,
    path: '/assistant-groups',
    then: async (page) => {
      await page.locator('main').getByRole('link', { name: /Fault drills/ }).click();
      await page.getByTestId('group-screen').waitFor();
    },
  },
  { name: 'assistant-create', signedIn: true, path: '/assistant/create', ready: (page) => page.getByTestId('assistant-form').waitFor() },
  {
    name: 'assistant-edit',
    signedIn: true,
    path: '/assistants',
    then: async (page) => {
      await page.getByRole('button', { name: /^Gemini Helper/ }).click();
      await page.getByTestId('assistant-form').waitFor();
    },
  },
  {
    name: 'assistant-form-problem',
    signedIn: true,
    path: '/assistant/create',
    then: async (page) => {
      await page.getByTestId('assistant-form-submit').click();
      await page.getByTestId('assistant-form-problem').waitFor();
    },
  },
  {
    name: 'assistant-create-local',
    signedIn: true,
    desktop: true,
    path: '/assistant/create',
    then: async (page) => {
      await page.getByTestId('assistant-network').selectOption({ label: 'Local LLM' });
      await page.getByTestId('local-model-choose').click();
      await page.getByTestId('local-model-select-qwen2.5-7b').click();
    },
  },
  { name: 'assistant-group-create', signedIn: true, path: '/assistant-folder/create', ready: (page) => page.getByTestId('group-form').waitFor() },
  { name: 'marketplace', signedIn: true, path: '/assistant/marketplace', ready: (page) => page.getByTestId('marketplace-agents').waitFor() },
  {
    name: 'marketplace-use',
    signedIn: true,
    path: '/assistant/marketplace',
    then: async (page) => {
      await page.getByTestId('agent-mk-editor').click();
      await page.getByTestId('use-agent').click();
      await page.getByTestId('use-agent-dialog').waitFor();
    },
  },
  { name: 'notifications', signedIn: true, path: '/notifications', ready: (page) => page.locator('[data-testid="notification-row"]').first().waitFor() },
  { name: 'notification-settings', signedIn: true, path: '/notifications/settings', ready: (page) => page.getByRole('radiogroup').first().waitFor() },
  { name: 'contacts', signedIn: true, path: '/contacts', ready: (page) => page.locator('[data-testid="contact-row"]').first().waitFor() },
  {
    name: 'contact-page',
    signedIn: true,
    path: '/contacts',
    then: async (page) => {
      await page.locator('[data-testid="contact-row"] a').first().click();
      await page.locator('[data-testid="contact-screen"]').waitFor();
    },
  },
  { name: 'invites', signedIn: true, path: '/invites', ready: (page) => page.locator('[data-testid="invites-screen"] h1').waitFor() },
  {
    name: 'local-model-download-failed',
    signedIn: true,
    desktop: true,
    path: '/profile/local-models',
    then: async (page) => {
      await page.getByRole('button', { name: 'Download', exact: true }).first().click();
      await page.locator('[data-testid$="-reason"]').first().waitFor();
    },
  },
  { name: 'debug-logs-exported', signedIn: true, open: openDebugLogsWithAnEntry, then: exportDebugLogs('debug-log-exported') },
  {
    // The host writes the file and names the real path.
    name: 'debug-logs-exported-desktop',
    signedIn: true,
    desktop: true,
    open: openDebugLogsWithAnEntry,
    then: exportDebugLogs('debug-log-exported'),
  },
  {
    name: 'debug-logs-export-failed',
    signedIn: true,
    desktop: true,
    open: async (page, origin) => {
      await openDebugLogsWithAnEntry(page, origin);
      await page.evaluate(() => (window.__QUORBLE_SCENE_SAVE_FAILS__ = true));
    },
    then: exportDebugLogs('debug-log-export-failed'),
  },
  {
    name: 'update-failed-offline',
    signedIn: true,
    desktop: true,
    path: '/profile',
    then: async (page) => {
      await page.evaluate(() => (window.__QUORBLE_SCENE_OFFLINE__ = true));
      await page.getByRole('button', { name: /Check for updates/ }).click();
      await page.getByRole('dialog').waitFor();
      await page.getByText('Details').click();
    },
  },
  {
    name: 'update-dialog',
    signedIn: true,
    desktop: true,
    path: '/profile',
    then: async (page) => {
      await page.getByRole('button', { name: /Check for updates/ }).click();
      await page.getByRole('dialog').waitFor();
    },
  },
];

const port = await freePort();
const origin = `http://127.0.0.1:${port}`;
const clientDir = await buildClient(origin);
const standIn = await startStandIn({ port, clientDir });
const service = control(standIn.origin);
const running = await launchBrowser();
let failures = 0;
try {
  for (const scene of SCENES.filter((s) => filters.length === 0 || filters.some((f) => s.name.includes(f)))) {
    for (const [sizeName, viewport] of Object.entries(SIZES)) {
      for (const theme of THEMES) {
        await service.reset();
        const context = await running.browser.newContext({ viewport, colorScheme: theme });
        context.setDefaultTimeout(10_000);
        if (scene.desktop) await context.addInitScript(fakeDesktopHost);
        const page = await context.newPage();
        const quiet = trackQuiet(page);
        const file = join(outDir, `${scene.name}-${sizeName}-${theme}.png`);
        try {
          if (scene.signedIn) await signIn(page, origin);
          if (scene.open) await scene.open(page, origin);
          else await page.goto(`${origin}${scene.path}`);
          await page.waitForLoadState('load');
          if (scene.quiet !== false) await quiet();
          if (scene.then) await scene.then(page);
          if (scene.ready) await scene.ready(page);
          // Let transitions and fonts settle before the picture.
          await page.evaluate(() => document.fonts.ready);
          await page.waitForTimeout(300);
          await page.screenshot({ path: file, fullPage: scene.fullPage ?? false });
          console.log(file);
        } catch (error) {
          failures += 1;
          console.error(`${scene.name} ${sizeName} ${theme}: ${error.message.split('\n')[0]}`);
        } finally {
          await context.close();
        }
      }
    }
  }
} finally {
  await running.close();
  for (const fixture of fixtures.values()) await (await fixture).stop();
  await standIn.stop();
  rmSync(clientDir, { recursive: true, force: true });
}
process.exit(failures === 0 ? 0 : 1);
