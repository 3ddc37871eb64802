/** Requests about assistants: the network catalogue, the user's assistants, groups, marketplace, quick chat. */
import { apiClient } from './client';
import { unwrapData, unwrapRecord } from './envelope';
import { isObject, type AssistantRecord, type Id } from './chat-records';
import { seg } from './chats';
import { readProfile, type Profile } from './profile';

export interface TemperatureSpec {
  min?: number;
  max?: number;
  step?: number;
  default?: number;
}

export interface ChatModelSpec {
  model: string;
  name?: string;
  description?: string;
  allowed_message_types?: string[];
  max_tokens?: number;
  temperature?: number | TemperatureSpec;
  min_temperature?: number;
  max_temperature?: number;
  [field: string]: unknown;
}

export interface ImageModelSpec {
  model: string;
  name?: string;
  filter?: string[];
  options?: Record<string, Array<string | number | { value: unknown; [field: string]: unknown }>>;
  [field: string]: unknown;
}

export interface NeuralNetwork {
  id: Id;
  name?: string;
  sys_name?: string;
  settings?: { models?: ChatModelSpec[]; images?: ImageModelSpec[]; [field: string]: unknown };
  deprecated_models?: string[];
  [field: string]: unknown;
}

export interface AssistantGroup {
  id: Id;
  name: string;
  color?: string | null;
  sort_order?: number;
  [field: string]: unknown;
}

export interface MarketplaceAgent {
  id: Id;
  name: string;
  icon?: string;
  category?: string;
  short_description?: string;
  description?: string;
  prompt?: string;
  downloads_count?: number;
  provider_compatibility?: string[];
  [field: string]: unknown;
}

function list<T>(body: unknown): T[] {
  const payload = unwrapData(body);
  return Array.isArray(payload) ? (payload as T[]) : [];
}

function record<T extends object>(body: unknown, what: string): T {
  const found = unwrapRecord<T>(body);
  if (!found) throw new Error(`The service sent no ${what}`);
  return found;
}

export async function getAssistantsTypes(): Promise<NeuralNetwork[]> {
  return list<NeuralNetwork>((await apiClient.get<unknown>('/api/v1/user/assistants-types')).data);
}

export async function getUserAssistants(): Promise<AssistantRecord[]> {
  return list<AssistantRecord>((await apiClient.get<unknown>('/api/v1/user/assistants')).data);
}

/** The body of a new assistant or of an edit, as the form builds it. */
export type AssistantBody = Record<string, unknown>;

export async function createAssistant(body: AssistantBody): Promise<AssistantRecord> {
  return record<AssistantRecord>((await apiClient.post<unknown>('/api/v1/user/assistant/create', body)).data, 'assistant');
}

export async function updateAssistant(id: Id, body: AssistantBody): Promise<AssistantRecord> {
  return record<AssistantRecord>((await apiClient.post<unknown>(`/api/v1/user/assistant/update/${seg(id)}`, body)).data, 'assistant');
}

export async function deleteAssistant(id: Id): Promise<void> {
  await apiClient.delete(`/api/v1/user/assistant/delete/${seg(id)}`);
}

export async function getAssistantFolders(): Promise<AssistantGroup[]> {
  return list<AssistantGroup>((await apiClient.get<unknown>('/api/v1/assistant/folders')).data);
}

export async function createAssistantFolder(name: string, color?: string | null): Promise<AssistantGroup> {
  const body: Record<string, unknown> = { name: name.trim() };
  if (color) body.color = color;
  return record<AssistantGroup>((await apiClient.post<unknown>('/api/v1/assistant/folder/create', body)).data, 'group');
}

export async function updateAssistantFolder(id: Id, changes: { name?: string; color?: string }): Promise<AssistantGroup> {
  const body: Record<string, unknown> = {};
  if (changes.name !== undefined) body.name = changes.name.trim();
  if (changes.color !== undefined) body.color = changes.color;
  return record<AssistantGroup>((await apiClient.post<unknown>(`/api/v1/assistant/folder/update/${seg(id)}`, body)).data, 'group');
}

export async function deleteAssistantFolder(id: Id): Promise<void> {
  await apiClient.delete(`/api/v1/assistant/folder/delete/${seg(id)}`);
}

export async function reorderAssistantFolders(order: Array<{ id: Id; sort_order: number }>): Promise<AssistantGroup[]> {
  const { data } = await apiClient.post<unknown>('/api/v1/assistant/folder/reorder', { folders: order });
  const payload = unwrapData(data);
  return list<AssistantGroup>(isObject(payload) && Array.isArray(payload.folders) ? payload.folders : data);
}

export async function attachAssistantToFolderApi(groupId: Id, assistantId: Id): Promise<void> {
  await apiClient.get(`/api/v1/assistant/folder/attach/${seg(groupId)}/${seg(assistantId)}`);
}

export async function detachAssistantFromFolderApi(groupId: Id, assistantId: Id): Promise<void> {
  await apiClient.get(`/api/v1/assistant/folder/detach/${seg(groupId)}/${seg(assistantId)}`);
}

export async function updateQuickChatSettings(networkId: Id | null, model: string | null): Promise<Profile> {
  const { data } = await apiClient.put<unknown>('/api/v1/user/profile/quick-chat', {
    quick_chat_neural_network_id: networkId,
    quick_chat_model: model,
  });
  const profile = readProfile(data);
  if (!profile) throw new Error('The service sent no profile');
  return profile;
}

export interface MarketplaceQuery {
  category?: string | undefined;
  provider?: string | undefined;
  search?: string | undefined;
  sort?: 'popular' | 'newest' | 'name' | undefined;
}

export async function getMarketplaceAgents(query: MarketplaceQuery = {}, signal?: AbortSignal): Promise<MarketplaceAgent[]> {
  const params: Record<string, string> = {};
  for (const [key, value] of Object.entries(query)) if (typeof value === 'string' && value.trim() !== '') params[key] = value.trim();
  return list<MarketplaceAgent>((await apiClient.get<unknown>('/api/v1/marketplace/agents', { params, ...(signal ? { signal } : {}) })).data);
}

export async function getMarketplaceCategories(): Promise<Array<{ name: string; [field: string]: unknown }>> {
  return list((await apiClient.get<unknown>('/api/v1/marketplace/agents/categories')).data);
}

export async function useMarketplaceAgent(
  agentId: Id,
  choice: { neural_network_id: Id; model: string; folder_id?: Id | null },
  options: { skipErrorToast?: boolean } = {},
): Promise<AssistantRecord> {
  const body: Record<string, unknown> = { neural_network_id: choice.neural_network_id, model: choice.model };
  if (choice.folder_id !== undefined && choice.folder_id !== null && String(choice.folder_id) !== '') body.folder_id = choice.folder_id;
  return record<AssistantRecord>((await apiClient.post<unknown>(`/api/v1/marketplace/agents/${seg(agentId)}/use`, body, options)).data, 'assistant');
}
