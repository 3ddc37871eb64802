import { describe, expect, it } from 'vitest';
import type { ChatModelSpec, NeuralNetwork } from '@/api/assistants';
import {
  clampMaxTokens,
  editAssistantBody,
  formModelsOf,
  formNetworkList,
  LOCAL_LLM_NETWORK_ID,
  maxTokensInput,
  maxTokensOf,
  messageTypesOf,
  networkDisplayName,
  newAssistantBody,
  temperatureRangeOf,
  validateAssistantForm,
  type AssistantFormValues,
} from './assistant-form';

const network: NeuralNetwork = {
  id: 7,
  name: 'Scripted',
  sys_name: 'scripted',
  settings: {
    models: [
      { model: 'echo', name: 'Echo', max_tokens: 8000, allowed_message_types: ['image_to_text', 'text_to_text'] },
      { model: 'old', name: 'Old' },
    ],
    images: [
      { model: 'painter', filter: ['image-to-image'], options: { size: [{ value: '1024x1024' }, { value: '512x512' }], quality: ['hd', 'sd'] } },
    ],
  },
  deprecated_models: ['old'],
};

const values = (extra: Partial<AssistantFormValues> = {}): AssistantFormValues => ({
  name: ' Helper ',
  prompt: ' Be brief. ',
  promptFileId: null,
  network,
  model: 'echo',
  maxTokens: '9000',
  temperature: 0.4,
  messageTypes: ['text_to_text'],
  folderId: null,
  ...extra,
});

describe('model rules', () => {
  it('deprecated models are not offered; image models appear with their filters as types', () => {
    expect(formModelsOf(network).map((m) => [m.model, m.allowed_message_types])).toEqual([
      ['echo', ['image_to_text', 'text_to_text']],
      ['painter', ['image_to_image']],
    ]);
  });

  it.each<[string, Partial<ChatModelSpec>, { min: number; max: number; step: number; default: number }]>([
    ['an inverted object range collapses to its minimum', { temperature: { min: 0.5, max: 0.2 } }, { min: 0.5, max: 0.5, step: 0.01, default: 0.5 }],
    ['an object with step and default', { temperature: { min: 0, max: 1, step: 0.1, default: 0.7 } }, { min: 0, max: 1, step: 0.1, default: 0.7 }],
    ['object bounds fall back to the flat ones', { temperature: { step: -1 }, min_temperature: 0.2, max_temperature: 1.5 }, { min: 0.2, max: 1.5, step: 0.01, default: 1 }],
    ['a number is the default, clamped', { temperature: 3, max_temperature: 2 }, { min: 0, max: 2, step: 0.01, default: 2 }],
    ['nothing given', {}, { min: 0, max: 2, step: 0.01, default: 1 }],
  ])('temperature: %s', (_, model, range) => {
    expect(temperatureRangeOf(model)).toEqual(range);
  });

  it.each([
    ['none given: all five, in the form’s order', undefined, ['text_to_text', 'text_to_image', 'image_to_text', 'image_to_image', 'file_to_text']],
    ['given: kept in the form’s order', ['image_to_text', 'text_to_text'], ['text_to_text', 'image_to_text']],
  ])('message types: %s', (_, allowed, expected) => {
    expect(messageTypesOf(allowed ? { allowed_message_types: allowed } : {})).toEqual(expected);
  });

  it('response length: the model’s ceiling, else 4096; the field keeps digits up to the ceiling’s length', () => {
    expect([maxTokensOf({ max_tokens: 8000 }), maxTokensOf({ max_tokens: 0 }), maxTokensOf({})]).toEqual([8000, 4096, 4096]);
    expect(maxTokensInput('12a34 567', 8000)).toBe('1234');
    expect([clampMaxTokens('9000', 8000), clampMaxTokens('0', 8000), clampMaxTokens('', 8000)]).toEqual([8000, 1, null]);
  });

  it('a network is shown by name, else by handle, else by id', () => {
    expect([networkDisplayName({ id: 1, name: ' ', sys_name: 'gemini' }), networkDisplayName({ id: 3 }), networkDisplayName(null)]).toEqual(['gemini', '3', '—']);
  });
});

describe('validation', () => {
  const fresh = { isNew: true, networksLoading: false, isLocal: false };
  it.each<[string, Partial<AssistantFormValues>, Partial<typeof fresh>, string | null]>([
    ['a complete form', { maxTokens: '8000' }, {}, null],
    ['a blank name comes first', { name: '  ', network: null }, {}, 'form_enter_name'],
    ['networks still loading for a new assistant', { network: null }, { networksLoading: true }, 'form_loading_networks'],
    ['no network', { network: null }, {}, 'form_select_network'],
    ['no model', { model: null }, {}, 'form_select_model'],
    ['a length over the ceiling', { maxTokens: '8001' }, {}, 'form_invalid_max_tokens'],
    ['a length of zero', { maxTokens: '0' }, {}, 'form_invalid_max_tokens'],
    ['a local assistant needs only its model', { name: '', network: null, model: null, localModelId: 'qwen' }, { isLocal: true }, null],
    ['a local assistant without a model', { localModelId: null, model: null }, { isLocal: true }, 'form_select_model'],
  ])('%s', (_, form, context, problem) => {
    expect(validateAssistantForm(values(form), { ...fresh, ...context })).toBe(problem);
  });
});

describe('bodies', () => {
  it('a new assistant: trimmed texts, length clamped to the ceiling, the group it was opened from', () => {
    expect(newAssistantBody(values({ folderId: 'g1' }), false)).toEqual({
      name: 'Helper',
      prompt: 'Be brief.',
      prompt_file_id: null,
      neural_network_id: 7,
      folder_id: 'g1',
      settings: { model: 'echo', max_tokens: 8000, temperature: 0.4, allowed_message_types: ['text_to_text'] },
    });
  });

  it('an image model sends its first allowed option values', () => {
    expect(newAssistantBody(values({ model: 'painter', maxTokens: '10' }), false).image).toEqual({
      model: 'painter',
      options: { size: '1024x1024', quality: 'hd' },
    });
  });

  it('a local assistant names its local model as model and local model, text only, no instruction file', () => {
    const body = newAssistantBody(values({ localModelId: 'qwen2.5-1.5b', promptFileId: 'f1' }), true);
    expect(body).toMatchObject({ prompt_file_id: null, settings: { model: 'qwen2.5-1.5b', local_model_id: 'qwen2.5-1.5b', allowed_message_types: ['text_to_text'] } });
  });

  it('an edit keeps the assistant’s other settings, its local model among them', () => {
    const assistant = { id: 'a1', neural_network_id: 7, settings: { model: 'echo', local_model_id: 'qwen', allowed_file_types: ['pdf'] } };
    expect(editAssistantBody(assistant, values({ network: null, model: null, maxTokens: '100' }))).toMatchObject({
      id: 'a1',
      neural_network_id: 7,
      settings: { model: 'echo', local_model_id: 'qwen', allowed_file_types: ['pdf'], max_tokens: 100, temperature: 0.4 },
    });
  });
});

describe('networks offered by the form', () => {
  const service: NeuralNetwork = { id: 1, name: 'Gemini', sys_name: 'gemini' };
  const localNet: NeuralNetwork = { id: 3, name: 'Local', sys_name: 'local_llm' };
  it.each<[string, NeuralNetwork[], boolean, Array<[unknown, string | undefined]>]>([
    ['in a browser local networks are hidden', [service, localNet], false, [[1, 'Gemini']]],
    ['where local models run, one local entry leads with the service’s id', [service, localNet], true, [[3, 'Local LLM'], [1, 'Gemini']]],
    ['without a local network in the catalogue the entry gets a stand-in id', [service], true, [[LOCAL_LLM_NETWORK_ID, 'Local LLM'], [1, 'Gemini']]],
  ])('%s', (_, networks, supported, expected) => {
    expect(formNetworkList(networks, supported).map((n) => [n.id, n.name])).toEqual(expected);
  });
});

