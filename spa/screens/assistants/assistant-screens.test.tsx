// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { apiClient } from '@/api/client';
import { AssistantFoldersModel } from '@/model/assistants/assistant-folders';
import { UserAssistantsModel } from '@/model/assistants/assistants';
import { fakeAdapter, type FakeReply, type FakeRequest } from '@/test/fake-http';
import { renderScreen } from '@/test/render';
import { AssistantFormScreen } from './AssistantFormScreen';
import { MarketplaceScreen } from './MarketplaceScreen';

const NETWORKS = [
  { id: 1, name: 'Scripted', sys_name: 'scripted', settings: { models: [{ model: 'echo', name: 'Echo', max_tokens: 4096 }] } },
  { id: 3, name: 'Local LLM', sys_name: 'local_llm', settings: { models: [] } },
];
const LOCAL = {
  id: 'a1',
  name: 'Local Qwen',
  prompt: '',
  neural_network_id: 3,
  folder_id: null,
  settings: { model: 'qwen2.5-7b', local_model_id: 'qwen2.5-7b', allowed_message_types: ['text_to_text'] },
};

let requests: FakeRequest[];
let routes: Record<string, (r: FakeRequest) => FakeReply | Promise<FakeReply>>;
const original = apiClient.defaults.adapter!;
const pathOf = (r: FakeRequest) => r.url.split('|')[1]!;

beforeEach(() => {
  routes = {
    'GET /api/v1/user/assistants-types': () => ({ status: 200, data: { data: NETWORKS } }),
    'GET /api/v1/user/assistants': () => ({ status: 200, data: { data: [LOCAL] } }),
    'GET /api/v1/marketplace/agents/categories': () => ({ status: 200, data: { data: [{ name: 'Writing' }] } }),
  };
  const fake = fakeAdapter((r) => {
    const route = routes[`${r.method} ${pathOf(r)}`] ?? routes[`${r.method} ${pathOf(r).replace(/\/[^/]+$/, '/*')}`];
    return route ? route(r) : { status: 404, data: { message: 'no route' } };
  });
  requests = fake.requests;
  apiClient.defaults.adapter = fake.adapter;
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
  apiClient.defaults.adapter = original;
  UserAssistantsModel.reset();
  AssistantFoldersModel.reset();
  vi.restoreAllMocks();
});

/** The form, with the list it goes back to when it was the first screen opened. */
const renderForm = (at: string) =>
  renderScreen(
    [
      { path: '/assistant/create', element: <AssistantFormScreen /> },
      { path: '/assistants', element: <p>the list</p> },
    ],
    { at },
  );

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((ok) => (resolve = ok));
  return { promise, resolve };
}

describe('assistant form', () => {
  it('saving an edited local assistant keeps its local model', async () => {
    routes['POST /api/v1/user/assistant/update/*'] = (r) => ({ status: 200, data: { data: { ...LOCAL, ...(r.data as object) } } });
    const view = await renderForm('/assistant/create?id=a1');
    expect(view.q('[data-testid="local-model-field"]')?.textContent).toContain('Qwen 2.5 7B');
    await view.type(view.byTestId('assistant-name').querySelector('input')!, 'Pocket Qwen');
    await view.click(view.byTestId('assistant-form-submit'));
    const update = requests.find((r) => r.method === 'POST' && pathOf(r) === '/api/v1/user/assistant/update/a1');
    expect(update?.data).toMatchObject({ name: 'Pocket Qwen', neural_network_id: 3, settings: { model: 'qwen2.5-7b', local_model_id: 'qwen2.5-7b' } });
    expect(view.location()).toBe('/assistants');
    await vi.waitFor(() => expect(UserAssistantsModel.findAssistant('a1')).toMatchObject({ name: 'Pocket Qwen', settings: { local_model_id: 'qwen2.5-7b' } }));
  });

  it('an assistant that is not the user’s: "Assistant not found.", and the form leaves', async () => {
    const view = await renderForm('/assistant/create?id=nope');
    const dialog = view.byRole('alertdialog', 'Something went wrong');
    expect(dialog.textContent).toContain('Assistant not found.');
    await view.click(view.byRole('button', 'OK'));
    expect(view.location()).toBe('/assistants');
  });

  it('a blank name is refused before anything is sent', async () => {
    const view = await renderForm('/assistant/create');
    await view.click(view.byTestId('assistant-form-submit'));
    expect(view.byRole('alertdialog', 'Check the form').textContent).toContain('Enter a name.');
    expect(requests.filter((r) => r.method === 'POST')).toEqual([]);
  });
});

describe('marketplace', () => {
  it('shows only the answer to the latest query, even when an older answer comes later', async () => {
    const answers: Array<{ category: unknown; reply: ReturnType<typeof deferred<FakeReply>> }> = [];
    routes['GET /api/v1/marketplace/agents'] = (r) => {
      const reply = deferred<FakeReply>();
      answers.push({ category: (r.config.params as Record<string, unknown>).category, reply });
      return reply.promise;
    };
    const view = await renderScreen(<MarketplaceScreen />, { at: '/assistant/marketplace', path: '/assistant/marketplace' });
    const select = view.byTestId<HTMLSelectElement>('marketplace-category');
    select.value = 'Writing';
    await view.fire(select, new Event('change', { bubbles: true }));
    expect(answers.map((a) => a.category)).toEqual([undefined, 'Writing']);

    answers[1]!.reply.resolve({ status: 200, data: { data: [{ id: 'w', name: 'Copy Editor', category: 'Writing' }] } });
    await view.settle();
    answers[0]!.reply.resolve({ status: 200, data: { data: [{ id: 'x', name: 'Everything Agent' }] } });
    await view.settle();
    expect(view.text()).toContain('Copy Editor');
    expect(view.text()).not.toContain('Everything Agent');
  });
});
