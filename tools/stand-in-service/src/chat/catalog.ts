/**
 * The neural networks the stand-in offers and its marketplace. The "scripted" network's models
 * decide how an answer is produced (generation.ts); "gemini" answers like Echo so that quick chat
 * has its default model; "local_llm" answers are written by the desktop client.
 */
import type { MessageType } from './model.ts';

export const SCRIPTED_NETWORK_ID = 1;
export const GEMINI_NETWORK_ID = 2;
export const LOCAL_NETWORK_ID = 3;

interface ChatModel {
  model: string;
  name: string;
  description: string;
  allowed_message_types: MessageType[];
  max_tokens: number;
  temperature: { min: number; max: number; step: number; default: number };
}

export interface Network {
  id: number;
  name: string;
  sys_name: string;
  settings: { models: ChatModel[]; images: unknown[] };
  deprecated_models: string[];
}

const TEXT: MessageType[] = ['text_to_text'];
const TEXT_AND_FILES: MessageType[] = ['text_to_text', 'file_to_text', 'image_to_text'];
const TEMPERATURE = { min: 0, max: 2, step: 0.1, default: 1 };

function model(id: string, name: string, description: string, types = TEXT, maxTokens = 4096): ChatModel {
  return { model: id, name, description, allowed_message_types: types, max_tokens: maxTokens, temperature: TEMPERATURE };
}

export const NETWORKS: readonly Network[] = [
  {
    id: SCRIPTED_NETWORK_ID,
    name: 'Quorble Scripted',
    sys_name: 'scripted',
    settings: {
      models: [
        model('echo', 'Echo', 'Streams the question back word by word.', TEXT_AND_FILES),
        model('markdown', 'Markdown', 'A rich answer: code, a table, a list and links.'),
        model('slow', 'Slow', 'Waits before it answers like Echo.'),
        model('broken', 'Broken', 'Fails with a stream error after a few chunks.'),
        model('silent', 'Silent', 'Starts and never finishes.'),
        model('thinker', 'Thinker', 'Reports what it is doing, then answers with sources.'),
      ],
      images: [],
    },
    deprecated_models: [],
  },
  {
    id: GEMINI_NETWORK_ID,
    name: 'Gemini',
    sys_name: 'gemini',
    settings: {
      models: [
        model('gemini-3.5-flash', 'Gemini 3.5 Flash', 'Fast general model (answers like Echo here).', TEXT_AND_FILES, 8192),
        model('gemini-1.0-pro', 'Gemini 1.0 Pro', 'No longer offered.', TEXT, 2048),
      ],
      images: [],
    },
    deprecated_models: ['gemini-1.0-pro'],
  },
  {
    id: LOCAL_NETWORK_ID,
    name: 'Local LLM',
    sys_name: 'local_llm',
    settings: { models: [], images: [] },
    deprecated_models: [],
  },
];

export function findNetwork(id: unknown): Network | undefined {
  return NETWORKS.find((n) => String(n.id) === String(id));
}

/** Whether `modelId` is offered (not deprecated) by the network; any model id for the local network. */
export function offersModel(network: Network, modelId: string): boolean {
  if (network.id === LOCAL_NETWORK_ID) return modelId.trim() !== '';
  return network.settings.models.some((m) => m.model === modelId) && !network.deprecated_models.includes(modelId);
}

export interface MarketplaceAgent {
  id: string;
  name: string;
  icon: string;
  category: string;
  short_description: string;
  description: string;
  prompt: string;
  downloads_count: number;
  provider_compatibility: string[];
  created_at: string;
}

export const MARKETPLACE_CATEGORIES = ['Writing', 'Coding', 'Research', 'Productivity'] as const;

export const MARKETPLACE_AGENTS: readonly MarketplaceAgent[] = [
  {
    id: 'mk-editor',
    name: 'Copy Editor',
    icon: '✍️',
    category: 'Writing',
    short_description: 'Tightens prose without changing its meaning.',
    description: 'Reads your text and returns a cleaner version with a short list of what changed.',
    prompt: 'You are a careful copy editor. Keep the author\u2019s voice; fix grammar, rhythm and clarity.',
    downloads_count: 1840,
    provider_compatibility: ['Quorble Scripted', 'Gemini'],
    created_at: '2025-03-02T10:00:00.000Z',
  },
  {
    id: 'mk-reviewer',
    name: 'Code Reviewer',
    icon: '🧑‍💻',
    category: 'Coding',
    short_description: 'Reviews a diff like a senior colleague.',
    description: 'Points out bugs, unclear names and missing tests, most important first.',
    prompt: 'You review code. List real problems first, then suggestions. Be brief.',
    downloads_count: 3120,
    provider_compatibility: ['Quorble Scripted', 'Gemini'],
    created_at: '2025-05-20T10:00:00.000Z',
  },
  {
    id: 'mk-summariser',
    name: 'Paper Summariser',
    icon: '📚',
    category: 'Research',
    short_description: 'Summarises papers in five bullet points.',
    description: 'Gives the question, the method, the findings, the limits and what to read next.',
    prompt: 'Summarise the given paper in five bullet points: question, method, findings, limits, next reading.',
    downloads_count: 960,
    provider_compatibility: ['Gemini'],
    created_at: '2025-07-11T10:00:00.000Z',
  },
  {
    id: 'mk-planner',
    name: 'Day Planner',
    icon: '🗓️',
    category: 'Productivity',
    short_description: 'Turns a to-do list into a realistic day.',
    description: 'Orders tasks by urgency and energy, with breaks.',
    prompt: 'Plan the user\u2019s day from their task list. Be realistic about time.',
    downloads_count: 2210,
    provider_compatibility: ['Quorble Scripted'],
    created_at: '2025-01-15T10:00:00.000Z',
  },
];

/** The marketplace list for a query: filters are exact (category, provider) or a case-insensitive substring (search). */
export function marketplaceAgents(query: { category?: string; provider?: string; search?: string; sort?: string }): MarketplaceAgent[] {
  const search = query.search?.trim().toLowerCase() ?? '';
  const list = MARKETPLACE_AGENTS.filter(
    (a) =>
      (!query.category || a.category === query.category) &&
      (!query.provider || a.provider_compatibility.includes(query.provider)) &&
      (!search || `${a.name} ${a.short_description}`.toLowerCase().includes(search)),
  );
  const sorts: Record<string, (a: MarketplaceAgent, b: MarketplaceAgent) => number> = {
    popular: (a, b) => b.downloads_count - a.downloads_count,
    newest: (a, b) => b.created_at.localeCompare(a.created_at),
    name: (a, b) => a.name.localeCompare(b.name),
  };
  return list.sort(sorts[query.sort ?? 'popular'] ?? sorts.popular);
}
