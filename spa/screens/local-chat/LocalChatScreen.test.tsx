// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeHost, installHost, uninstallHost } from '@/test/fake-host';
import { renderScreen } from '@/test/render';

afterEach(() => {
  uninstallHost();
  localStorage.clear();
  vi.unstubAllGlobals();
  vi.resetModules();
});

function sseResponse(...tokens: string[]) {
  return sseResponseEnding(null, ...tokens);
}

function sseResponseEnding(finishReason: string | null, ...tokens: string[]) {
  const chunks = tokens.map((t) => ({ choices: [{ delta: { content: t }, finish_reason: null }] }));
  if (finishReason !== null) {
    // The server's last chunk says why the answer ended and how fast it was written.
    const timings = { predicted_n: tokens.length, predicted_per_second: 23.46 };
    chunks.push({ choices: [{ delta: {}, finish_reason: finishReason }], timings } as never);
  }
  const text = chunks.map((c) => `data: ${JSON.stringify(c)}\n`).join('') + 'data: [DONE]\n';
  return new Response(new TextEncoder().encode(text), { status: 200 });
}

async function renderChat(modelId: string) {
  const { LocalChatScreen } = await import('./LocalChatScreen');
  const view = await renderScreen(<LocalChatScreen />, { at: `/local-chat/${modelId}`, path: '/local-chat/:modelId' });
  await view.settle(20);
  const q = view.q;
  return { view, q, text: (selector: string) => q(selector)?.textContent ?? null };
}

describe('LocalChatScreen', () => {
  it.each([
    ['an id outside the catalog', 'no-such-model', 'not-found', 'Model not found. Open Local Models and pick one to install.'],
    ['a catalog model in a browser', 'qwen2.5-1.5b', 'not-installed', 'This model is not installed yet. Download it from the Local Models screen.'],
  ])('%s (%s) shows the %s text', async (_label, id, view, notice) => {
    const { q, text } = await renderChat(id);
    expect(q('[data-testid="local-chat-screen"]')?.dataset.view).toBe(view);
    expect(text('[data-testid="local-chat-notice"]')).toBe(notice);
    expect(q('[data-testid="local-chat-input"]')).toBeNull();
  });

  it('in the host: reads the stored chat, answers from the local server and stores both turns', async () => {
    const host = fakeHost({
      download_status: () => ({ status: 'installed', bytes_written: 1, total_bytes: 1 }),
      download_free_disk: () => 0,
      download_installed_bytes: () => 0,
      llm_start: () => ({ port: 4321, pid: 1, model_id: 'qwen2.5-7b' }),
      llm_status: () => ({ running: true, port: 4321, model_id: 'qwen2.5-7b' }),
    });
    installHost(host.bridge);
    localStorage.setItem('@quorble:local-chat:qwen2.5-7b', JSON.stringify([{ id: 'u-1', role: 'user', content: 'earlier' }]));
    const completions: string[] = [];
    vi.stubGlobal(
      'fetch',
      vi.fn(async (url: string, init?: RequestInit) => {
        if (url === 'http://127.0.0.1:4321/health') return new Response('ok');
        if (url === 'http://127.0.0.1:4321/props') return new Response('', { status: 404 });
        completions.push(String(init?.body));
        return sseResponse('Hel', 'lo');
      }),
    );

    const { view, q, text } = await renderChat('qwen2.5-7b');
    expect(q('[data-testid="local-chat-screen"]')?.dataset.view).toBe('chat');
    expect(text('[data-testid="local-chat-turn"]')).toBe('earlier');

    await view.type(view.byTestId('local-chat-input'), '  hi there ');
    await view.click(view.byTestId('local-chat-send'));
    await view.settle(50);

    const turns = view.qa('[data-testid="local-chat-turn"]');
    expect(turns.map((t) => [t.dataset.role, t.querySelector('p')?.textContent])).toEqual([
      ['user', 'earlier'],
      ['user', 'hi there'],
      ['assistant', 'Hello'],
    ]);
    expect(turns[2]!.querySelector('[data-testid="local-chat-read-aloud"]')?.getAttribute('aria-label')).toBe('Read aloud');
    expect(JSON.parse(completions[0]!).messages).toEqual([
      { role: 'user', content: 'earlier' },
      { role: 'user', content: 'hi there' },
    ]);
    const stored = JSON.parse(localStorage.getItem('@quorble:local-chat:qwen2.5-7b')!) as Array<{ content: string }>;
    expect(stored.map((t) => t.content)).toEqual(['earlier', 'hi there', 'Hello']);

    // Clearing asks first; only the confirmation removes the conversation.
    await view.click(view.byTestId('local-chat-clear'));
    expect(view.byTestId('local-chat-clear-dialog').textContent).toContain('Clear this conversation?');
    expect(view.qa('[data-testid="local-chat-turn"]')).toHaveLength(3);
    await view.click(view.byTestId('local-chat-clear-dialog-confirm'));
    expect(view.qa('[data-testid="local-chat-turn"]')).toHaveLength(0);
    expect(JSON.parse(localStorage.getItem('@quorble:local-chat:qwen2.5-7b') ?? '[]')).toEqual([]);
  });

  it('in the host: opening loads the model; a cut answer offers Continue, copy and regenerate, shows its speed; Eject stops the model', async () => {
    const host = fakeHost({
      download_status: () => ({ status: 'installed', bytes_written: 1, total_bytes: 1 }),
      download_free_disk: () => 0,
      download_installed_bytes: () => 0,
      llm_start: () => ({ port: 4321, pid: 1, model_id: 'qwen2.5-7b' }),
      // Nothing runs before the chat starts its model.
      llm_status: () =>
        host.callsOf('llm_start').length > 0
          ? { running: true, port: 4321, model_id: 'qwen2.5-7b' }
          : { running: false, port: null, model_id: null },
      llm_stop: () => null,
    });
    installHost(host.bridge);
    vi.stubGlobal(
      'fetch',
      vi.fn(async (url: string) => {
        if (url.endsWith('/health')) return new Response('ok');
        if (url.endsWith('/props')) return Response.json({ default_generation_settings: { n_ctx: 4096 } });
        return sseResponseEnding('length', 'Once', ' upon');
      }),
    );
    const writeText = vi.fn(async () => undefined);
    vi.spyOn(navigator, 'clipboard', 'get').mockReturnValue({ writeText } as unknown as Clipboard);

    const { view, q } = await renderChat('qwen2.5-7b');
    // Opened, the chat has loaded its model before anything was sent.
    expect(host.callsOf('llm_start')).toHaveLength(1);
    expect(view.byTestId('loaded-model-facts').textContent).toBe('Loaded · 4,096-token context');
    await view.type(view.byTestId('local-chat-input'), 'a story');
    await view.click(view.byTestId('local-chat-send'));
    await view.settle(50);

    expect(view.byTestId('local-chat-cut-off').textContent).toContain('The answer reached the length limit.');
    expect(view.byRole('button', 'Continue')).toBeTruthy();
    expect(view.byTestId('local-chat-speed').textContent).toBe('23.5 tokens/s');
    await view.click(view.byTestId('local-chat-copy'));
    expect(writeText).toHaveBeenCalledWith('Once upon');
    await view.click(view.byTestId('local-chat-regenerate'));
    await view.settle(50);
    expect(view.qa('[data-testid="local-chat-turn"]').map((t) => t.dataset.role)).toEqual(['user', 'assistant']);

    await view.click(view.byTestId('loaded-model-eject'));
    await view.settle(20);
    expect(host.callsOf('llm_stop')).toHaveLength(1);
    expect(q('[data-testid="loaded-model-eject"]')).toBeNull();
  });
});
