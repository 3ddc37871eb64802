/**
 * The rules of the assistant form, without a screen: which models a network offers, their message
 * types, response length and temperature range, validation, and the bodies sent to the service.
 */
import type { AssistantBody, ChatModelSpec, ImageModelSpec, NeuralNetwork } from '@/api/assistants';
import { idText, type AssistantRecord, type Id, type MessageType } from '@/api/chat-records';

export const DEFAULT_MAX_TOKENS = 4096;
export const LOCAL_NETWORK_SYS_NAME = 'local_llm';

/** The message types the form offers, in its order. */
export const FORM_MESSAGE_TYPES: readonly MessageType[] = ['text_to_text', 'text_to_image', 'image_to_text', 'image_to_image', 'file_to_text'];

export function networkDisplayName(network: Pick<NeuralNetwork, 'name' | 'sys_name' | 'id'> | null | undefined): string {
  const text = (v: unknown) => (typeof v === 'string' && v.trim() !== '' ? v : null);
  return text(network?.name) ?? text(network?.sys_name) ?? idText(network?.id) ?? '—';
}

/** Stands for the local kind of network when the service lists none. */
export const LOCAL_LLM_NETWORK_ID = '__local_llm__';

export function isLocalNetwork(network: Pick<NeuralNetwork, 'sys_name' | 'id'> | null | undefined): boolean {
  return network?.sys_name === LOCAL_NETWORK_SYS_NAME || (network != null && String(network.id) === LOCAL_LLM_NETWORK_ID);
}

/**
 * The networks the form offers. Where local models can run, one "Local LLM" entry leads (with the
 * id of the service's local network, or a stand-in id when the service lists none); elsewhere local
 * networks are left out, since such an assistant could never answer there.
 */
export function formNetworkList(networks: readonly NeuralNetwork[], localSupported: boolean, localName = 'Local LLM'): NeuralNetwork[] {
  const service = networks.filter((n) => !isLocalNetwork(n));
  if (!localSupported) return service;
  const local = networks.find((n) => isLocalNetwork(n));
  return [{ ...(local ?? {}), id: local?.id ?? LOCAL_LLM_NETWORK_ID, name: localName, sys_name: LOCAL_NETWORK_SYS_NAME }, ...service];
}

function offered<T extends { model: string }>(models: unknown, deprecated: unknown): T[] {
  const gone = new Set(Array.isArray(deprecated) ? deprecated.map(String) : []);
  return (Array.isArray(models) ? (models as T[]) : []).filter((m) => typeof m?.model === 'string' && !gone.has(m.model));
}

export function chatModelsOf(network: NeuralNetwork): ChatModelSpec[] {
  return offered<ChatModelSpec>(network.settings?.models, network.deprecated_models);
}

export function imageModelsOf(network: NeuralNetwork): ImageModelSpec[] {
  return offered<ImageModelSpec>(network.settings?.images, network.deprecated_models);
}

/** An image model as the form lists it: a chat model whose types are its filters. */
export function imageModelAsChatModel(image: ImageModelSpec): ChatModelSpec & { isImage: true } {
  const types = (image.filter ?? []).flatMap((f) => (f === 'text-to-image' ? ['text_to_image'] : f === 'image-to-image' ? ['image_to_image'] : []));
  return { model: image.model, name: image.name ?? image.model, allowed_message_types: types.length ? types : ['text_to_image'], isImage: true };
}

/** Every model of the network the form offers: chat models, then image models. */
export function formModelsOf(network: NeuralNetwork): Array<ChatModelSpec & { isImage?: true }> {
  return [...chatModelsOf(network), ...imageModelsOf(network).map(imageModelAsChatModel)];
}

export function messageTypesOf(model: Pick<ChatModelSpec, 'allowed_message_types'> | null | undefined): MessageType[] {
  const allowed = new Set((model?.allowed_message_types ?? []).map((t) => String(t)));
  const types = FORM_MESSAGE_TYPES.filter((t) => allowed.has(t));
  return types.length > 0 ? types : [...FORM_MESSAGE_TYPES];
}

export function maxTokensOf(model: Pick<ChatModelSpec, 'max_tokens'> | null | undefined): number {
  const n = model?.max_tokens;
  return typeof n === 'number' && Number.isFinite(n) && n >= 1 ? Math.floor(n) : DEFAULT_MAX_TOKENS;
}

export interface TemperatureRange {
  min: number;
  max: number;
  step: number;
  default: number;
}

const finite = (v: unknown): number | undefined => (typeof v === 'number' && Number.isFinite(v) ? v : undefined);
const clamp = (v: number, min: number, max: number) => Math.min(max, Math.max(min, v));

export function temperatureRangeOf(model: Pick<ChatModelSpec, 'temperature' | 'min_temperature' | 'max_temperature'> | null | undefined): TemperatureRange {
  const t = model?.temperature;
  if (typeof t === 'object' && t !== null) {
    const min = finite(t.min) ?? finite(model?.min_temperature) ?? 0;
    const max = Math.max(min, finite(t.max) ?? finite(model?.max_temperature) ?? 2);
    const step = (finite(t.step) ?? 0) > 0 ? t.step! : 0.01;
    return { min, max, step, default: clamp(finite(t.default) ?? 1, min, max) };
  }
  const min = finite(model?.min_temperature) ?? 0;
  const max = Math.max(min, finite(model?.max_temperature) ?? 2);
  return { min, max, step: 0.01, default: clamp(finite(t) ?? 1, min, max) };
}

/** Each option of an image model with its first allowed value. */
export function defaultImageOptions(image: Pick<ImageModelSpec, 'options'> | null | undefined): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const [name, values] of Object.entries(image?.options ?? {})) {
    if (!Array.isArray(values) || values.length === 0) continue;
    const first = values[0];
    out[name] = typeof first === 'object' && first !== null && 'value' in first ? first.value : first;
  }
  return out;
}

/** What the response-length field keeps of a typed text: digits only, no more than the ceiling has. */
export function maxTokensInput(text: string, ceiling: number): string {
  return text.replace(/\D+/g, '').slice(0, String(ceiling).length);
}

/** A response length from the field, rounded and clamped to 1..ceiling; null when it is no number. */
export function clampMaxTokens(value: string | number, ceiling: number): number | null {
  const n = typeof value === 'number' ? value : Number(value.trim() === '' ? Number.NaN : value);
  return Number.isFinite(n) ? clamp(Math.round(n), 1, ceiling) : null;
}

export interface AssistantFormValues {
  name: string;
  prompt: string;
  promptFileId: Id | null;
  network: NeuralNetwork | null;
  /** The chosen model id. */
  model: string | null;
  maxTokens: string;
  temperature: number;
  messageTypes: MessageType[];
  folderId: Id | null;
  /** Local assistants: the catalogue id of the downloaded model. */
  localModelId?: string | null;
}

/** Translation keys of the form's validation messages (area "assistants"). */
export type FormProblem = 'form_enter_name' | 'form_loading_networks' | 'form_select_network' | 'form_select_model' | 'form_invalid_max_tokens';

export function validateAssistantForm(
  values: AssistantFormValues,
  context: { isNew: boolean; networksLoading: boolean; isLocal: boolean },
): FormProblem | null {
  if (context.isLocal) return values.localModelId || values.model ? null : 'form_select_model';
  if (values.name.trim() === '') return 'form_enter_name';
  if (context.isNew && context.networksLoading) return 'form_loading_networks';
  if (!values.network) return 'form_select_network';
  if (!values.model) return 'form_select_model';
  const ceiling = maxTokensOf(findModel(values.network, values.model));
  const n = Number(values.maxTokens);
  if (values.maxTokens.trim() === '' || !Number.isFinite(n) || n < 1 || n > ceiling) return 'form_invalid_max_tokens';
  return null;
}

function findModel(network: NeuralNetwork, model: string) {
  return formModelsOf(network).find((m) => m.model === model) ?? null;
}

function imagePart(network: NeuralNetwork, model: string): Record<string, unknown> | null {
  const image = imageModelsOf(network).find((m) => m.model === model);
  return image ? { model: image.model, options: defaultImageOptions(image) } : null;
}

/** The body of a new assistant. A local assistant names its local model twice and takes text only. */
export function newAssistantBody(values: AssistantFormValues, isLocal: boolean): AssistantBody {
  if (isLocal) {
    const localId = values.localModelId ?? values.model;
    return {
      name: values.name.trim(),
      prompt: values.prompt.trim(),
      prompt_file_id: null,
      neural_network_id: values.network?.id ?? null,
      settings: { model: localId, local_model_id: localId, allowed_message_types: ['text_to_text'] },
      ...(values.folderId !== null ? { folder_id: values.folderId } : {}),
    };
  }
  const network = values.network!;
  const model = values.model!;
  const ceiling = maxTokensOf(findModel(network, model));
  const body: AssistantBody = {
    name: values.name.trim(),
    prompt: values.prompt.trim(),
    prompt_file_id: values.promptFileId ?? null,
    neural_network_id: network.id,
    settings: {
      model,
      max_tokens: clampMaxTokens(values.maxTokens, ceiling) ?? ceiling,
      temperature: values.temperature,
      allowed_message_types: values.messageTypes,
    },
  };
  if (values.folderId !== null) body.folder_id = values.folderId;
  const image = imagePart(network, model);
  if (image) body.image = image;
  return body;
}

/** The body of an edit: the network and model stay those of the assistant; its other settings are kept. */
export function editAssistantBody(assistant: AssistantRecord, values: AssistantFormValues): AssistantBody {
  const network = values.network;
  const model = values.model ?? assistant.settings?.model ?? null;
  const ceiling = network && model ? maxTokensOf(findModel(network, model)) : DEFAULT_MAX_TOKENS;
  const body: AssistantBody = {
    id: assistant.id,
    name: values.name.trim(),
    prompt: values.prompt.trim(),
    prompt_file_id: values.promptFileId ?? null,
    neural_network_id: network?.id ?? assistant.neural_network_id ?? null,
    settings: {
      ...(assistant.settings ?? {}),
      max_tokens: clampMaxTokens(values.maxTokens, ceiling) ?? ceiling,
      temperature: values.temperature,
      allowed_message_types: values.messageTypes,
      model,
    },
  };
  const image = network && model ? imagePart(network, model) : null;
  if (image) body.image = image;
  return body;
}
