// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import {
  contextChoiceKey,
  contextOptions,
  estimatedMemoryBytes,
  kvBytesPerToken,
  startContextFor,
  storeContextChoice,
} from './local-context-size';
import { DESKTOP_LOCAL_MODELS, LOCAL_MODELS, type LocalModel } from './local-model-catalog';

const byId = (id: string) => [...DESKTOP_LOCAL_MODELS, ...LOCAL_MODELS].find((m) => m.id === id)!;
const QWEN = byId('qwen2.5-7b');
const LLAMA = byId('llama-3.1-8b');
const PHI = byId('phi-4');
const LFM = byId('lfm2.5-1.2b');
const KIB = 1024;
const GIB = 1024 ** 3;

afterEach(() => localStorage.clear());

describe('the memory a model needs', () => {
  it.each([
    // 2 × layers × (embedding ÷ heads × KV heads) × 2 bytes.
    ['Qwen 2.5 7B: 28 layers, 4 of 28 heads for keys and values', QWEN, 56 * KIB],
    ['Llama 3.1 8B: 32 layers, 8 of 32 heads', LLAMA, 128 * KIB],
    ['Phi-4: 40 layers, 10 of 40 heads', PHI, 200 * KIB],
    ['a model of unknown shape: more than any known one', LFM, 256 * KIB],
  ])('KV cache per token of %s', (_label, model, bytes) => {
    expect(kvBytesPerToken(model)).toBe(bytes);
  });

  it('is the file, the KV cache for the context and 512 MiB beside', () => {
    expect(estimatedMemoryBytes(QWEN, 4096)).toBe(QWEN.sizeBytes + 4096 * 56 * KIB + 512 * 1024 * KIB);
  });
});

describe('the context sizes offered', () => {
  const offered = (model: LocalModel, ram: number | null) => contextOptions(model, ram).map((o) => o.tokens);

  it.each([
    // 8 GiB keeps 2 GiB for the rest: 6 GiB for the model.
    ['Qwen 2.5 7B on 8 GiB', QWEN, 8, [2048, 4096, 8192, 16384]],
    ['Llama 3.1 8B on 8 GiB: its larger cache fits no more than the default', LLAMA, 8, [2048, 4096]],
    // 24 GiB keeps a quarter: 18 GiB.
    ['Llama 3.1 8B on 24 GiB', LLAMA, 24, [2048, 4096, 8192, 16384, 32768, 65536]],
    ['Qwen 2.5 7B on 64 GiB: up to its trained 32,768, no further', QWEN, 64, [2048, 4096, 8192, 16384, 32768]],
    ['Phi-4 on 8 GiB: the default and smaller, even though they do not fit', PHI, 8, [2048, 4096]],
    ['Llama 3.1 8B on a machine that does not say: every size', LLAMA, null, [2048, 4096, 8192, 16384, 32768, 65536, 131072]],
    ['a model trained for 6,000 tokens: up to exactly that', { ...QWEN, contextLimit: 6000 }, null, [2048, 4096, 6000]],
    ['a model trained for 1,024 tokens: that alone', { ...QWEN, contextLimit: 1024 }, null, [1024]],
  ])('%s', (_label, model, ram, sizes) => {
    expect(offered(model, ram)).toEqual(sizes);
  });

  it('names each size with the memory it is estimated to take', () => {
    const [first] = contextOptions(QWEN, 8);
    expect(first).toEqual({ tokens: 2048, memoryBytes: estimatedMemoryBytes(QWEN, 2048) });
    expect(first!.memoryBytes).toBeLessThan(6 * GIB);
  });
});

describe('the choice kept per model', () => {
  it.each([
    ['nothing chosen: the default', null, 4096],
    ['a size chosen', '16384', 16384],
    ['beyond what the model was trained for: the default', '65536', 4096],
    ['not a number: the default', 'lots', 4096],
  ])('%s', (_label, stored, tokens) => {
    if (stored !== null) localStorage.setItem(contextChoiceKey(QWEN.id), stored);
    expect(startContextFor(QWEN)).toBe(tokens);
  });

  it('is kept for its model only; choosing the default again keeps nothing', () => {
    storeContextChoice(QWEN, 8192);
    expect(startContextFor(QWEN)).toBe(8192);
    expect(startContextFor(LLAMA)).toBe(4096);
    storeContextChoice(QWEN, 4096);
    expect(localStorage.getItem(contextChoiceKey(QWEN.id))).toBeNull();
  });
});
