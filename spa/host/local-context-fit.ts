/**
 * Keeps a local conversation inside the model's context. The server refuses (or, with context
 * shifting, silently forgets the start of) a prompt longer than its context, so before sending,
 * the system messages stay and the newest whole turns that fit in what the answer leaves are kept;
 * the oldest turns are left out. A turn is a user message with the answers that follow it.
 */

/** One message of a local conversation, as the local model server takes it. */
export interface LocalChatMessage {
  role: 'system' | 'user' | 'assistant';
  content: string;
}

/**
 * What a chat template adds around each message: a role header and an end mark (ChatML and the
 * Llama 3 template take 4 to 5 tokens), rounded up.
 */
export const MESSAGE_OVERHEAD_TOKENS = 8;

/** Counts the tokens of a text; may ask the server. */
export type TokenCounter = (text: string) => Promise<number>;

/**
 * A guess at a text's tokens when the server cannot count them: one per three ASCII characters
 * (English prose averages about four per token, code fewer) and one per other character (a CJK
 * character is mostly one token, a letter of most other scripts less). It errs on the high side
 * for most text, not for all.
 */
export function estimateTokens(text: string): number {
  let ascii = 0;
  let other = 0;
  for (const char of text) {
    if (char.charCodeAt(0) < 0x80) ascii += 1;
    else other += 1;
  }
  return Math.ceil(ascii / 3) + other;
}

/** Every token stands for at least one byte of the text, so this bounds the count from above. */
function upperBoundTokens(text: string): number {
  return new TextEncoder().encode(text).length;
}

/**
 * Whether the whole conversation fits `budget` without counting: at one token per byte. Most
 * conversations are far from the limit; this check needs no server.
 */
export function fitsUncounted(messages: readonly LocalChatMessage[], budget: number): boolean {
  return messages.reduce((sum, m) => sum + upperBoundTokens(m.content) + MESSAGE_OVERHEAD_TOKENS, 0) <= budget;
}

export interface FittedConversation {
  messages: LocalChatMessage[];
  /** How many messages were left out; 0 when everything fits. */
  dropped: number;
}

/** Splits off the system messages and groups the rest into turns, oldest first. */
function turnsOf(messages: readonly LocalChatMessage[]): { system: LocalChatMessage[]; turns: LocalChatMessage[][] } {
  const system: LocalChatMessage[] = [];
  const turns: LocalChatMessage[][] = [];
  for (const message of messages) {
    if (message.role === 'system') system.push(message);
    else if (message.role === 'user' || turns.length === 0) turns.push([message]);
    else turns.at(-1)!.push(message);
  }
  return { system, turns };
}

/**
 * The conversation that fits `budget` tokens: the system messages and the newest turns, in their
 * order. The newest turn is always kept, even alone too long: the server then says so.
 */
export async function fitToContext(
  messages: readonly LocalChatMessage[],
  budget: number,
  count: TokenCounter,
): Promise<FittedConversation> {
  if (fitsUncounted(messages, budget)) return { messages: [...messages], dropped: 0 };

  const cost = async (list: readonly LocalChatMessage[]) => {
    let sum = 0;
    for (const message of list) sum += (await count(message.content)) + MESSAGE_OVERHEAD_TOKENS;
    return sum;
  };
  const { system, turns } = turnsOf(messages);
  let used = await cost(system);
  const kept: LocalChatMessage[][] = [];
  for (let i = turns.length - 1; i >= 0; i -= 1) {
    const turn = turns[i]!;
    const needed = await cost(turn);
    if (kept.length > 0 && used + needed > budget) break;
    used += needed;
    kept.unshift(turn);
  }
  const fitted = [...system, ...kept.flat()];
  // Keep the system messages where they stood when nothing was left out.
  if (fitted.length === messages.length) return { messages: [...messages], dropped: 0 };
  return { messages: fitted, dropped: messages.length - fitted.length };
}
