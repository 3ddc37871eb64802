/**
 * What the assistant form holds while it is open, and how each input changes it. Kept apart from
 * the screen so that the rules (a network choice resets the model, a model choice sets length,
 * temperature and message types, instructions replace a file) can be followed without a render.
 */
import type { NeuralNetwork } from '@/api/assistants';
import { idText, sameId, type AssistantRecord, type Id, type MessageType } from '@/api/chat-records';
import {
  DEFAULT_MAX_TOKENS,
  formModelsOf,
  maxTokensInput,
  maxTokensOf,
  messageTypesOf,
  temperatureRangeOf,
  type AssistantFormValues,
} from '@/model/assistants/assistant-form';

export type FormAction =
  | { type: 'network'; network: NeuralNetwork }
  | { type: 'model'; model: string }
  | { type: 'localModel'; id: string | null }
  | { type: 'name'; value: string }
  | { type: 'prompt'; value: string }
  | { type: 'maxTokens'; value: string }
  | { type: 'temperature'; value: number }
  | { type: 'toggleType'; messageType: MessageType };

export function emptyFormValues(folderId: Id | null): AssistantFormValues {
  return {
    name: '',
    prompt: '',
    promptFileId: null,
    network: null,
    model: null,
    maxTokens: String(DEFAULT_MAX_TOKENS),
    temperature: 1,
    messageTypes: ['text_to_text'],
    folderId,
    localModelId: null,
  };
}

/** The form filled from an assistant to edit; `networks` is the whole catalogue, local ones included. */
export function valuesOfAssistant(assistant: AssistantRecord, networks: readonly NeuralNetwork[]): AssistantFormValues {
  const settings = assistant.settings ?? {};
  const network = networks.find((n) => sameId(n.id, assistant.neural_network_id)) ?? null;
  const modelInfo = network && settings.model ? formModelsOf(network).find((m) => m.model === settings.model) : undefined;
  const range = temperatureRangeOf(modelInfo);
  const localModelId = typeof settings.local_model_id === 'string' && settings.local_model_id !== '' ? settings.local_model_id : null;
  return {
    name: assistant.name ?? '',
    prompt: assistant.prompt ?? '',
    promptFileId: idText(assistant.prompt_file) ?? null,
    network,
    model: typeof settings.model === 'string' ? settings.model : null,
    maxTokens: String(typeof settings.max_tokens === 'number' ? settings.max_tokens : maxTokensOf(modelInfo)),
    temperature: typeof settings.temperature === 'number' ? settings.temperature : range.default,
    messageTypes: Array.isArray(settings.allowed_message_types) && settings.allowed_message_types.length > 0
      ? (settings.allowed_message_types as MessageType[])
      : messageTypesOf(modelInfo),
    folderId: assistant.folder_id ?? null,
    localModelId,
  };
}

/** The chosen model's description, when the network offers it. */
export function chosenModel(values: AssistantFormValues) {
  return values.network && values.model ? (formModelsOf(values.network).find((m) => m.model === values.model) ?? null) : null;
}

export function ceilingOf(values: AssistantFormValues): number {
  return maxTokensOf(chosenModel(values));
}

const clamp = (v: number, min: number, max: number) => Math.min(max, Math.max(min, v));

export function formReducer(isNew: boolean) {
  return (values: AssistantFormValues, action: FormAction): AssistantFormValues => {
    switch (action.type) {
      case 'network':
        return {
          ...values,
          network: action.network,
          model: null,
          localModelId: null,
          temperature: 1,
          maxTokens: String(DEFAULT_MAX_TOKENS),
          messageTypes: ['text_to_text'],
        };
      case 'model': {
        const modelInfo = values.network ? formModelsOf(values.network).find((m) => m.model === action.model) : undefined;
        if (!modelInfo) return values;
        const range = temperatureRangeOf(modelInfo);
        return {
          ...values,
          model: modelInfo.model,
          maxTokens: String(maxTokensOf(modelInfo)),
          temperature: clamp(isNew ? range.default : values.temperature, range.min, range.max),
          messageTypes: messageTypesOf(modelInfo),
        };
      }
      case 'localModel':
        // A local assistant names its downloaded model as its model too.
        return { ...values, localModelId: action.id, model: action.id };
      case 'name':
        return { ...values, name: action.value };
      case 'prompt':
        // Typed instructions take the place of an attached instruction file.
        return { ...values, prompt: action.value, promptFileId: action.value === values.prompt ? values.promptFileId : null };
      case 'maxTokens': {
        const ceiling = ceilingOf(values);
        const digits = maxTokensInput(action.value, ceiling);
        return { ...values, maxTokens: digits === '' ? '' : String(clamp(Number(digits), 1, ceiling)) };
      }
      case 'temperature': {
        const range = temperatureRangeOf(chosenModel(values));
        return Number.isFinite(action.value) ? { ...values, temperature: clamp(action.value, range.min, range.max) } : values;
      }
      case 'toggleType': {
        const on = values.messageTypes.includes(action.messageType);
        // At least one kind of message must stay allowed.
        if (on && values.messageTypes.length === 1) return values;
        const offered = messageTypesOf(chosenModel(values));
        const next = on ? values.messageTypes.filter((t) => t !== action.messageType) : [...values.messageTypes, action.messageType];
        return { ...values, messageTypes: offered.filter((t) => next.includes(t)) };
      }
    }
  };
}
