import { describe, expect, it, vi } from 'vitest';
import { estimateTokens, fitToContext, MESSAGE_OVERHEAD_TOKENS } from './local-context-fit';
import type { LocalChatMessage } from './local-llm';

const system = (content: string): LocalChatMessage => ({ role: 'system', content });
const user = (content: string): LocalChatMessage => ({ role: 'user', content });
const assistant = (content: string): LocalChatMessage => ({ role: 'assistant', content });

/** One token per character, so a case reads its budget off the texts' lengths. */
const byLength = async (text: string) => text.length;
const cost = (...texts: string[]) => texts.reduce((sum, text) => sum + text.length + MESSAGE_OVERHEAD_TOKENS, 0);

const A = 'a'.repeat(40);
const B = 'b'.repeat(40);
const C = 'c'.repeat(40);
const D = 'd'.repeat(40);
const Q = 'q'.repeat(10);
const S = 's'.repeat(20);

describe('fitting a conversation into the context', () => {
  it.each([
    ['everything when it fits', [system(S), user(A), assistant(B), user(Q)], cost(S, A, B, Q), [system(S), user(A), assistant(B), user(Q)]],
    [
      'the system prompt and the newest exchange, dropping the oldest whole exchange',
      [system(S), user(A), assistant(B), user(C), assistant(D), user(Q)],
      cost(S, C, D, Q),
      [system(S), user(C), assistant(D), user(Q)],
    ],
    [
      'never half an exchange: one token short of it drops the whole of it',
      [user(A), assistant(B), user(C), assistant(D), user(Q)],
      cost(A, B, C, D, Q) - 1,
      [user(C), assistant(D), user(Q)],
    ],
    ['the newest message alone when even it does not fit: the server then says so', [system(S), user(A), user(Q)], 1, [system(S), user(Q)]],
    [
      'an answer being continued together with its question',
      [user(A), assistant(B), user(C), assistant(D)],
      cost(C, D),
      [user(C), assistant(D)],
    ],
    [
      'the newest exchanges in a row: an older one that would fit is not taken once a newer one did not',
      [user(Q), assistant(Q), user(A), assistant(B), user(C)],
      cost(C) + cost(Q, Q),
      [user(C)],
    ],
  ])('keeps %s', async (_label, messages, budget, expected) => {
    const fitted = await fitToContext(messages, budget, byLength);
    expect(fitted.messages).toEqual(expected);
    expect(fitted.dropped).toBe(messages.length - expected.length);
  });

  it('counts nothing when even one token per byte fits', async () => {
    const count = vi.fn(byLength);
    await fitToContext([user(A), assistant(B)], cost(A, B), count);
    expect(count).not.toHaveBeenCalled();
  });

  it.each([
    ['ASCII: one per three characters', 'abcdefg', 3],
    ['other scripts: one per character', 'привет', 6],
    ['CJK', '你好', 2],
    ['empty', '', 0],
  ])('guesses %s', (_label, text, tokens) => {
    expect(estimateTokens(text)).toBe(tokens);
  });
});
