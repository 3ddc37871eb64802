/**
 * The context size a local model is started with: today's default, or the user's choice among the
 * sizes that fit this machine's memory, kept per model.
 *
 * Memory of a running model, as estimated here:
 * - the model file: llama-server maps all of it and touches every page while it answers;
 * - the KV cache: keys and values (2) × layers × the width of the KV heads (embedding ÷ heads ×
 *   KV heads) × 2 bytes per value, the 16-bit cache llama-server keeps unless told otherwise;
 *   for every token of the context. Qwen 2.5 7B needs 56 KiB per token, Llama 3.1 8B 128 KiB.
 *   A model whose attention shape the catalog does not know is charged 256 KiB per token, more
 *   than any model of the catalog needs, so that a guess never offers too much;
 * - 512 MiB for the compute buffers and the server itself.
 * The machine keeps the larger of 2 GiB and a quarter of its memory for the system and the other
 * programs, this window among them. Unknown memory (the host does not say) offers every size, as
 * it lets every model be downloaded.
 */
import type { LocalModel } from './local-model-catalog';
import { readItem, removeItem, writeItem } from '@/lib/storage';

const KIB = 1024;
const MIB = 1024 * KIB;
const GIB = 1024 * MIB;

/** Larger contexts cost memory that an ordinary desktop does not have to spare: the default's cap. */
export const MAX_CONTEXT_TOKENS = 4096;
/** The sizes offered, as far as the model's trained context goes. */
export const CONTEXT_STEPS: readonly number[] = [2048, 4096, 8192, 16384, 32768, 65536, 131072];
export const UNKNOWN_KV_BYTES_PER_TOKEN = 256 * KIB;
export const RUNTIME_OVERHEAD_BYTES = 512 * MIB;
const KV_VALUE_BYTES = 2;
const MIN_RESERVE_BYTES = 2 * GIB;
const RESERVE_SHARE = 0.25;

/** The most the model can be started with: its trained context (4096 when the catalog has none). */
export function trainedContext(model: LocalModel): number {
  return model.contextLimit > 0 ? model.contextLimit : MAX_CONTEXT_TOKENS;
}

/** The context a model starts with unless the user chose another: its own, capped. */
export function contextSizeFor(model: LocalModel): number {
  return Math.min(trainedContext(model), MAX_CONTEXT_TOKENS);
}

export function kvBytesPerToken(model: LocalModel): number {
  const shape = model.architecture;
  if (!shape || shape.heads <= 0) return UNKNOWN_KV_BYTES_PER_TOKEN;
  const kvWidth = (shape.embedding / shape.heads) * shape.kvHeads;
  return 2 * shape.layers * kvWidth * KV_VALUE_BYTES;
}

export function estimatedMemoryBytes(model: LocalModel, contextTokens: number): number {
  return model.sizeBytes + kvBytesPerToken(model) * contextTokens + RUNTIME_OVERHEAD_BYTES;
}

/** What a model may take of a machine with `totalRamGb`; null when the memory is unknown. */
export function memoryBudgetBytes(totalRamGb: number | null): number | null {
  if (totalRamGb === null) return null;
  const total = totalRamGb * GIB;
  return total - Math.max(MIN_RESERVE_BYTES, total * RESERVE_SHARE);
}

export interface ContextOption {
  tokens: number;
  /** The estimated memory of the model running with this context. */
  memoryBytes: number;
}

/**
 * The sizes to offer, smallest first: every step up to the trained context (and the trained
 * context itself) that fits the budget. The default and smaller ones are always offered: they are
 * what the model runs with today.
 */
export function contextOptions(model: LocalModel, totalRamGb: number | null): ContextOption[] {
  const trained = trainedContext(model);
  const fallback = contextSizeFor(model);
  const sizes = CONTEXT_STEPS.filter((tokens) => tokens < trained);
  sizes.push(trained);
  const budget = memoryBudgetBytes(totalRamGb);
  return sizes
    .map((tokens) => ({ tokens, memoryBytes: estimatedMemoryBytes(model, tokens) }))
    .filter((option) => option.tokens <= fallback || budget === null || option.memoryBytes <= budget);
}

export function contextChoiceKey(modelId: string): string {
  return `@quorble:local-context:${modelId}`;
}

/** The size the user chose for this model, when it is one the model can start with. */
export function storedContextChoice(model: LocalModel): number | null {
  const raw = readItem(contextChoiceKey(model.id));
  const tokens = raw === null ? NaN : Number(raw);
  return Number.isInteger(tokens) && tokens > 0 && tokens <= trainedContext(model) ? tokens : null;
}

/** Keeps the choice for the model's next start; the default is kept as no choice at all. */
export function storeContextChoice(model: LocalModel, tokens: number): void {
  if (tokens === contextSizeFor(model)) removeItem(contextChoiceKey(model.id));
  else writeItem(contextChoiceKey(model.id), String(tokens));
}

/** What the model is started with: the user's choice, else the default. */
export function startContextFor(model: LocalModel): number {
  return storedContextChoice(model) ?? contextSizeFor(model);
}
