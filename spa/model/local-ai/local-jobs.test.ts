import { describe, expect, it, vi } from 'vitest';
import type { AssistantRecord, MessageRecord } from '@/api/chat-records';
import { LocalLlmUnavailableError } from '@/host/local-llm';
import { createLocalJobs, localJobMessages, type LocalJobsDeps } from './local-jobs';

const assistant: AssistantRecord = { id: 'loc', name: 'Local Qwen', prompt: 'Be brief.', settings: { local_model_id: 'qwen', temperature: 0.2, max_tokens: 64 } };

function setup(overrides: Partial<LocalJobsDeps> = {}) {
  const answers = new Map<string, MessageRecord>();
  const report = vi.fn(async () => undefined);
  const alert = vi.fn();
  const deps: LocalJobsDeps = {
    llm: { ensureLoaded: vi.fn(async () => undefined), generate: vi.fn(), cancelGeneration: vi.fn() },
    updateAnswer: (uuid, change) => answers.set(uuid, change(answers.get(uuid) ?? { id: uuid })),
    report,
    installedModels: async () => ['qwen'],
    isDesktop: () => true,
    alert,
    texts: () => ({ noOutput: 'no output', noModelTitle: 'Local LLM', noModel: 'install one', notInstalled: (m) => `${m} missing`, unavailableTitle: 'unavailable', errorTitle: 'error', desktopOnly: 'desktop only' }),
    ...overrides,
  };
  const jobs = createLocalJobs(deps);
  return { jobs, deps, answers, report, alert, generate: deps.llm.generate as ReturnType<typeof vi.fn> };
}

const request = (uuid: string, extra = {}) => ({ uuid, modelId: 'qwen', blockKey: 'h1', question: 'Hi', assistant, ...extra });

describe('local answer jobs', () => {
  it('streams into the answer and reports the text with the number of pieces', async () => {
    const s = setup();
    s.generate.mockImplementation(async (_m: string, _msgs: unknown, onToken: (p: string) => void) => {
      for (let i = 0; i < 37; i += 1) onToken('x');
      return 'x'.repeat(37);
    });
    expect(s.jobs.start(request('a'))).toBe(true);
    expect(s.jobs.start(request('a'))).toBe(false);
    await s.jobs.idle();
    expect(s.generate).toHaveBeenCalledWith('qwen', [{ role: 'system', content: 'Be brief.' }, { role: 'user', content: 'Hi' }], expect.any(Function), { temperature: 0.2, nPredict: 64 });
    expect(s.report).toHaveBeenCalledWith('a', { response: 'x'.repeat(37), local_model_id: 'qwen', tokens_used: 37 });
    expect(s.answers.get('a')).toMatchObject({ message: 'x'.repeat(37), text: 'x'.repeat(37), content: 'x'.repeat(37), status: { sys_name: 'success' }, is_typing: false });
  });

  it('a failed generation is reported as an error with what was written, never as the answer', async () => {
    const s = setup();
    s.generate.mockImplementation(async (_m: string, _msgs: unknown, onToken: (p: string) => void) => {
      onToken('part');
      throw new Error('server went away');
    });
    s.jobs.start(request('a'));
    await s.jobs.idle();
    expect(s.report).toHaveBeenCalledWith('a', { response: 'part', local_model_id: 'qwen', error: 'server went away' });
    expect(s.alert).toHaveBeenCalledWith('error', 'server went away');
    expect(s.answers.get('a')).toMatchObject({ error_type: 'local_llm_error', error_message: 'server went away', status: { sys_name: 'error' } });
  });

  it('an unavailable local runtime reports nothing, so the answer can still be produced later', async () => {
    const s = setup();
    s.generate.mockRejectedValue(new LocalLlmUnavailableError('not ready'));
    s.jobs.start(request('a'));
    await s.jobs.idle();
    expect(s.report).not.toHaveBeenCalled();
    expect(s.alert).toHaveBeenCalledWith('unavailable', 'not ready');
  });

  it.each([
    ['after some tokens: what was written is the answer', ['Hel', 'lo'], { response: 'Hello', local_model_id: 'qwen', tokens_used: 2 }],
    ['before the first token: reported as ended without output', [], { response: '', local_model_id: 'qwen', error: 'no output' }],
  ])('stopped %s', async (_name, pieces, reported) => {
    const s = setup();
    let release!: () => void;
    s.generate.mockImplementation(async (_m: string, _msgs: unknown, onToken: (p: string) => void) => {
      for (const p of pieces) onToken(p);
      await new Promise<void>((resolve) => (release = resolve));
      return pieces.join('');
    });
    s.jobs.start(request('a'));
    await vi.waitFor(() => expect(s.generate).toHaveBeenCalled());
    s.jobs.stop(['a']);
    expect(s.deps.llm.cancelGeneration).toHaveBeenCalled();
    release();
    await s.jobs.idle();
    expect(s.report).toHaveBeenCalledWith('a', reported);
  });

  it('runs one job at a time in order; a stop drops the waiting ones of that chat', async () => {
    const s = setup();
    const order: string[] = [];
    let release!: () => void;
    s.generate.mockImplementation(async (_m: string, msgs: Array<{ content: string }>) => {
      order.push(msgs.at(-1)!.content);
      if (order.length === 1) await new Promise<void>((resolve) => (release = resolve));
      return 'ok';
    });
    s.jobs.start(request('a', { question: 'first' }));
    s.jobs.start(request('b', { question: 'second' }));
    s.jobs.start(request('c', { question: 'third' }));
    await vi.waitFor(() => expect(order).toEqual(['first']));
    expect(s.jobs.store.getState()).toEqual({ inFlight: ['a', 'b', 'c'], running: 'a' });
    s.jobs.stop(['c']);
    release();
    await s.jobs.idle();
    expect(order).toEqual(['first', 'second']);
    expect(s.report).toHaveBeenCalledWith('c', { response: '', error: 'no output' });
  });

  it.each([
    ['the named model is not installed', request('a', { modelId: 'phi-4' }), ['qwen'], 'phi-4 missing'],
    ['no model named and none installed', request('a', { modelId: null, assistant: { id: 'x' } }), [], 'install one'],
  ])('%s: fails with a report of the error', async (_name, req, installed, message) => {
    const s = setup({ installedModels: async () => installed });
    s.jobs.start(req);
    await s.jobs.idle();
    expect(s.generate).not.toHaveBeenCalled();
    expect(s.report).toHaveBeenCalledWith('a', expect.objectContaining({ response: '', error: message }));
  });

  it('uses the first installed model in catalog order when none is named', async () => {
    const s = setup({ installedModels: async () => ['qwen2.5-7b', 'phi-4'] });
    s.generate.mockResolvedValue('ok');
    s.jobs.start(request('a', { modelId: null, assistant: { id: 'x' } }));
    await s.jobs.idle();
    expect(s.generate.mock.calls[0]![0]).toBe('qwen2.5-7b');
  });

  it('outside the desktop program nothing runs and nothing is reported', async () => {
    const s = setup({ isDesktop: () => false });
    expect(s.jobs.start(request('a'))).toBe(false);
    expect(s.answers.get('a')).toMatchObject({ error_message: 'desktop only' });
    expect(s.report).not.toHaveBeenCalled();
  });

  it('web search results become a numbered system message', () => {
    const messages = localJobMessages({ id: 'x' }, 'Q', { summary: 'S', citations: [{ title: 'T1', url: 'https://a' }, { url: 'https://b' }] });
    expect(messages).toEqual([
      { role: 'system', content: "Web search results for the user's question (use these facts; cite sources when relevant):\nS\n\nSources:\n[1] T1 — https://a\n[2] https://b — https://b" },
      { role: 'user', content: 'Q' },
    ]);
  });
});
