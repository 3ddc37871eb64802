import { modelHubUrl } from '@/lib/config';
import { isDesktopHost } from './bridge';

/** One model of the local catalog. All are instruction-tuned GGUF files in Q4_K_M quantisation. */
export interface LocalModel {
  /** Key of download state, local chats, the local server and an assistant's `local_model_id`. */
  id: string;
  name: string;
  vendor: string;
  license: string;
  /** Expected file size; the download total when the server names none, and the free-space check's base. */
  sizeBytes: number;
  /** Lower-case hex SHA-256 of the file, verified by the host after download (desktop entries only). */
  sha256?: string;
  /** The context the model was trained for, in tokens: the most it can be started with. */
  contextLimit: number;
  /** From the GGUF header; absent where the catalog does not know it. Sizes the KV cache. */
  architecture?: ModelArchitecture;
  /** Recommended physical memory in GB; downloads are refused below it. */
  minRamGb: number;
  description: string;
  downloadUrl: string;
  /** Name of the file in the host's local-models directory; also the model path given to the server. */
  fileName: string;
}

/** The attention shape of a model, as its GGUF header states it. */
export interface ModelArchitecture {
  /** block_count */
  layers: number;
  /** embedding_length */
  embedding: number;
  /** attention.head_count */
  heads: number;
  /** attention.head_count_kv */
  kvHeads: number;
}

function hubFile(repository: string, remoteFile: string): string {
  return `${modelHubUrl}/${repository}/resolve/main/${remoteFile}`;
}

export const DESKTOP_LOCAL_MODELS: readonly LocalModel[] = [
  {
    id: 'qwen2.5-7b',
    name: 'Qwen 2.5 7B',
    vendor: 'Alibaba',
    license: 'Apache-2.0',
    sizeBytes: 4683074240,
    sha256: '65b8fcd92af6b4fefa935c625d1ac27ea29dcb6ee14589c55a8f115ceaaa1423',
    contextLimit: 32768,
    architecture: { layers: 28, embedding: 3584, heads: 28, kvHeads: 4 },
    minRamGb: 8,
    description:
      "Alibaba's flagship 7B. Strong general reasoning, multilingual and coding — the best all-round desktop default.",
    downloadUrl: hubFile('bartowski/Qwen2.5-7B-Instruct-GGUF', 'Qwen2.5-7B-Instruct-Q4_K_M.gguf'),
    fileName: 'qwen2.5-7b-instruct-q4_k_m.gguf',
  },
  {
    id: 'mistral-7b-v0.3',
    name: 'Mistral 7B Instruct v0.3',
    vendor: 'Mistral AI',
    license: 'Apache-2.0',
    sizeBytes: 4372812000,
    sha256: '1270d22c0fbb3d092fb725d4d96c457b7b687a5f5a715abe1e818da303e562b6',
    contextLimit: 32768,
    architecture: { layers: 32, embedding: 4096, heads: 32, kvHeads: 8 },
    minRamGb: 8,
    description:
      "Mistral AI's fast, reliable 7B baseline. Excellent instruction-following with a light memory footprint.",
    downloadUrl: hubFile('bartowski/Mistral-7B-Instruct-v0.3-GGUF', 'Mistral-7B-Instruct-v0.3-Q4_K_M.gguf'),
    fileName: 'mistral-7b-instruct-v0.3-q4_k_m.gguf',
  },
  {
    id: 'llama-3.1-8b',
    name: 'Llama 3.1 8B',
    vendor: 'Meta',
    license: 'Llama-Community',
    sizeBytes: 4920739232,
    sha256: '7b064f5842bf9532c91456deda288a1b672397a54fa729aa665952863033557c',
    contextLimit: 131072,
    architecture: { layers: 32, embedding: 4096, heads: 32, kvHeads: 8 },
    minRamGb: 8,
    description:
      "Meta's 8B instruct with a 128K context window and the broadest tooling ecosystem. Great long-document chat.",
    downloadUrl: hubFile('bartowski/Meta-Llama-3.1-8B-Instruct-GGUF', 'Meta-Llama-3.1-8B-Instruct-Q4_K_M.gguf'),
    fileName: 'llama-3.1-8b-instruct-q4_k_m.gguf',
  },
  {
    id: 'qwen2.5-coder-7b',
    name: 'Qwen 2.5 Coder 7B',
    vendor: 'Alibaba',
    license: 'Apache-2.0',
    sizeBytes: 4683074336,
    sha256: '1664fccab734674a50763490a8c6931b70e3f2f8ec10031b54806d30e5f956b6',
    contextLimit: 32768,
    architecture: { layers: 28, embedding: 3584, heads: 28, kvHeads: 4 },
    minRamGb: 8,
    description:
      'Qwen 2.5 tuned for code. Strong at generation, completion and debugging across many languages — the developer pick.',
    downloadUrl: hubFile('bartowski/Qwen2.5-Coder-7B-Instruct-GGUF', 'Qwen2.5-Coder-7B-Instruct-Q4_K_M.gguf'),
    fileName: 'qwen2.5-coder-7b-instruct-q4_k_m.gguf',
  },
  {
    id: 'phi-4',
    name: 'Phi-4 14B',
    vendor: 'Microsoft',
    license: 'MIT',
    sizeBytes: 9053114816,
    sha256: '009aba717c09d4a35890c7d35eb59d54e1dba884c7c526e7197d9c13ab5911d9',
    contextLimit: 16384,
    architecture: { layers: 40, embedding: 5120, heads: 40, kvHeads: 10 },
    minRamGb: 16,
    description:
      "Microsoft's 14B reasoning model under the permissive MIT licence. Highest quality here — needs 16 GB+ RAM.",
    downloadUrl: hubFile('bartowski/phi-4-GGUF', 'phi-4-Q4_K_M.gguf'),
    fileName: 'phi-4-q4_k_m.gguf',
  },
];

/** Phone-sized models: what a browser lists, where nothing can be downloaded or run. */
export const LOCAL_MODELS: readonly LocalModel[] = [
  {
    id: 'qwen2.5-1.5b',
    name: 'Qwen 2.5 1.5B',
    vendor: 'Alibaba',
    license: 'Apache-2.0',
    sizeBytes: 985661440,
    contextLimit: 8192,
    architecture: { layers: 28, embedding: 1536, heads: 12, kvHeads: 2 },
    minRamGb: 2,
    description:
      "Alibaba's compact 1.5B model. Excellent quality-to-size ratio, strong multilingual and coding support.",
    downloadUrl: hubFile('Qwen/Qwen2.5-1.5B-Instruct-GGUF', 'Qwen2.5-1.5B-Instruct-Q4_K_M.gguf'),
    fileName: 'qwen2.5-1.5b-q4_k_m.gguf',
  },
  {
    id: 'llama-3.2-3b',
    name: 'Llama 3.2 3B',
    vendor: 'Meta',
    license: 'Llama-Community',
    sizeBytes: 2019377696,
    contextLimit: 4096,
    architecture: { layers: 28, embedding: 3072, heads: 24, kvHeads: 8 },
    minRamGb: 4,
    description: "Meta's popular 3B instruct model. Versatile chat and reasoning, broad community support.",
    downloadUrl: hubFile('bartowski/Llama-3.2-3B-Instruct-GGUF', 'Llama-3.2-3B-Instruct-Q4_K_M.gguf'),
    fileName: 'llama-3.2-3b-q4_k_m.gguf',
  },
  {
    id: 'llama-3.2-1b',
    name: 'Llama 3.2 1B',
    vendor: 'Meta',
    license: 'Llama-Community',
    sizeBytes: 807403520,
    contextLimit: 4096,
    architecture: { layers: 16, embedding: 2048, heads: 32, kvHeads: 8 },
    minRamGb: 2,
    description: "Meta's smallest Llama 3.2. Fast and light — best for older devices or quick responses.",
    downloadUrl: hubFile('bartowski/Llama-3.2-1B-Instruct-GGUF', 'Llama-3.2-1B-Instruct-Q4_K_M.gguf'),
    fileName: 'llama-3.2-1b-q4_k_m.gguf',
  },
  {
    id: 'lfm2.5-1.2b',
    name: 'LFM2.5 1.2B',
    vendor: 'Liquid AI',
    license: 'LFM-1.0',
    sizeBytes: 730895168,
    contextLimit: 32768,
    minRamGb: 3,
    description:
      "Liquid AI's compact on-device model. Strong agentic tool-calling and multilingual support (incl. Russian); fast hybrid architecture tuned for phones.",
    downloadUrl: hubFile('LiquidAI/LFM2.5-1.2B-Instruct-GGUF', 'LFM2.5-1.2B-Instruct-Q4_K_M.gguf'),
    fileName: 'lfm2.5-1.2b-instruct-q4_k_m.gguf',
  },
];

/** The catalog for this platform, as decided now: the desktop list inside the host, else the phone list. */
export function getLocalModels(): readonly LocalModel[] {
  return isDesktopHost() ? DESKTOP_LOCAL_MODELS : LOCAL_MODELS;
}

/** Exact, case-sensitive lookup in this platform's catalog. */
export function findLocalModel(id: string): LocalModel | undefined {
  return getLocalModels().find((model) => model.id === id);
}

/** Whether the entry fits a machine with `totalRamGb` (unknown memory counts as enough). */
export function fitsMachineMemory(model: LocalModel, totalRamGb: number | null): boolean {
  return totalRamGb === null || totalRamGb >= model.minRamGb;
}

/**
 * Service assistants run everywhere; one bound to a local model (settings.local_model_id) only in
 * the host, and only when this catalog knows its model.
 */
export function isAssistantAvailableOnPlatform(assistant: { settings?: unknown } | null | undefined): boolean {
  const settings = assistant?.settings;
  const modelId =
    typeof settings === 'object' && settings !== null ? (settings as { local_model_id?: unknown }).local_model_id : undefined;
  if (typeof modelId !== 'string' || modelId === '') return true;
  return isDesktopHost() && findLocalModel(modelId) !== undefined;
}
