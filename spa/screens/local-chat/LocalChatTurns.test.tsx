// @vitest-environment happy-dom
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createStore } from 'zustand/vanilla';
import type { LocalChatState } from '@/model/local-ai/local-chat';
import { renderScreen } from '@/test/render';
import { LocalChatTurns } from './LocalChatTurns';

// Every stored answer draws this pill holder: counting its renders counts the stored turns' renders.
const drawnTurns = vi.hoisted(() => new Map<string, number>());
vi.mock('@/screens/speech/ChatMessageSpeaking', () => ({
  ChatMessageSpeaking: ({ messageId }: { messageId: string }) => {
    drawnTurns.set(messageId, (drawnTurns.get(messageId) ?? 0) + 1);
    return null;
  },
}));

afterEach(() => drawnTurns.clear());

const STORED = Array.from({ length: 20 }, (_, i) => ({
  id: `${i % 2 ? 'a' : 'u'}-${i}`,
  role: i % 2 ? ('assistant' as const) : ('user' as const),
  content: `turn ${i}`,
}));

function chatStore(state: Partial<LocalChatState> = {}) {
  return createStore<LocalChatState>(() => ({
    turns: STORED,
    input: '',
    streaming: '',
    error: null,
    cutOff: false,
    continuingId: null,
    loaded: true,
    speed: null,
    trimmed: false,
    ...state,
  }));
}

async function stream(store: ReturnType<typeof chatStore>, tokens: string[]) {
  let text = '';
  for (const token of tokens) {
    text += token;
    await act(async () => store.setState({ streaming: text }));
  }
}

describe('local chat turns while an answer is written', () => {
  it.each([
    ['a new answer', null, '[data-testid="local-chat-streaming"]', 'Once upon a time'],
    ['a continued answer', 'a-19', '[data-testid="local-chat-turn"]:last-child', 'turn 19Once upon a time'],
  ])('%s: the stored turns are not drawn again for each token', async (_name, continuingId, selector, shown) => {
    const store = chatStore({ continuingId });
    const onRegenerate = () => undefined;
    const view = await renderScreen(<LocalChatTurns modelName="Tiny" store={store} loading={false} onRegenerate={onRegenerate} />);
    const before = new Map(drawnTurns);
    expect(before.size).toBe(continuingId ? 9 : 10);

    await stream(store, ['Once', ' upon', ' a', ' time']);

    expect(view.q(selector)?.textContent).toBe(`${shown}▍`);
    expect(drawnTurns).toEqual(before);
  });

  it('the finished answer joins the stored turns and shows its speed', async () => {
    const store = chatStore();
    const view = await renderScreen(<LocalChatTurns modelName="Tiny" store={store} loading={false} />);
    await stream(store, ['Hel', 'lo']);
    await act(async () =>
      store.setState((s) => ({
        streaming: '',
        turns: [...s.turns, { id: 'a-99', role: 'assistant', content: 'Hello' }],
        speed: { turnId: 'a-99', stats: { tokens: 2, tokensPerSecond: 23.46, fromServer: true } },
      })),
    );

    expect(view.q('[data-testid="local-chat-streaming"]')).toBeNull();
    expect(view.qa('[data-testid="local-chat-turn"]').at(-1)?.querySelector('p')?.textContent).toBe('Hello');
    expect(view.byTestId('local-chat-speed').textContent).toContain('23.5');
    expect(drawnTurns.get('a-1')).toBe(1);
  });
});
