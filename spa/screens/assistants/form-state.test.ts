import { describe, expect, it } from 'vitest';
import type { NeuralNetwork } from '@/api/assistants';
import type { AssistantFormValues } from '@/model/assistants/assistant-form';
import { emptyFormValues, formReducer, valuesOfAssistant, type FormAction } from './form-state';

const scripted: NeuralNetwork = {
  id: 1,
  name: 'Scripted',
  settings: {
    models: [
      { model: 'echo', name: 'Echo', max_tokens: 8000, allowed_message_types: ['text_to_text', 'file_to_text'], temperature: { min: 0, max: 1.5, default: 0.3 } },
      { model: 'tiny', name: 'Tiny', max_tokens: 500 },
    ],
  },
};
const other: NeuralNetwork = { id: 2, name: 'Other', settings: { models: [{ model: 'plain' }] } };

const withModel = (extra: Partial<AssistantFormValues> = {}): AssistantFormValues => ({
  ...emptyFormValues(null),
  network: scripted,
  model: 'echo',
  maxTokens: '8000',
  temperature: 1.2,
  messageTypes: ['text_to_text', 'file_to_text'],
  ...extra,
});

describe('assistant form inputs', () => {
  it.each<[string, boolean, AssistantFormValues, FormAction, Partial<AssistantFormValues>]>([
    [
      'a network choice clears the model and resets length, temperature and types',
      true,
      withModel({ localModelId: 'x' }),
      { type: 'network', network: other },
      { network: other, model: null, localModelId: null, maxTokens: '4096', temperature: 1, messageTypes: ['text_to_text'] },
    ],
    [
      'a model choice on a new assistant takes its ceiling, default temperature and types',
      true,
      { ...emptyFormValues(null), network: scripted },
      { type: 'model', model: 'echo' },
      { model: 'echo', maxTokens: '8000', temperature: 0.3, messageTypes: ['text_to_text', 'file_to_text'] },
    ],
    [
      'a model choice on an edited assistant keeps its temperature inside the model’s range',
      false,
      withModel({ model: 'tiny', temperature: 1.9 }),
      { type: 'model', model: 'echo' },
      { model: 'echo', temperature: 1.5 },
    ],
    ['a model the network does not offer changes nothing', true, withModel(), { type: 'model', model: 'gone' }, { model: 'echo', maxTokens: '8000' }],
    ['the length keeps digits only', true, withModel(), { type: 'maxTokens', value: '1a2b' }, { maxTokens: '12' }],
    ['the length is clamped to the ceiling', true, withModel({ model: 'tiny' }), { type: 'maxTokens', value: '999' }, { maxTokens: '500' }],
    ['the length holds no more digits than the ceiling has', true, withModel(), { type: 'maxTokens', value: '123456' }, { maxTokens: '1234' }],
    ['the length may be emptied while typing', true, withModel(), { type: 'maxTokens', value: '' }, { maxTokens: '' }],
    ['a zero length becomes 1', true, withModel(), { type: 'maxTokens', value: '0' }, { maxTokens: '1' }],
    ['typed instructions drop an attached instruction file', false, withModel({ promptFileId: 'f1' }), { type: 'prompt', value: 'Be brief.' }, { prompt: 'Be brief.', promptFileId: null }],
    ['the last allowed message type stays on', true, withModel({ messageTypes: ['text_to_text'] }), { type: 'toggleType', messageType: 'text_to_text' }, { messageTypes: ['text_to_text'] }],
    [
      'a message type turned on joins in the form’s order',
      true,
      withModel({ messageTypes: ['file_to_text'] }),
      { type: 'toggleType', messageType: 'text_to_text' },
      { messageTypes: ['text_to_text', 'file_to_text'] },
    ],
    ['a local model is the model too', true, emptyFormValues(null), { type: 'localModel', id: 'qwen2.5-7b' }, { localModelId: 'qwen2.5-7b', model: 'qwen2.5-7b' }],
  ])('%s', (_, isNew, before, action, expected) => {
    expect(formReducer(isNew)(before, action)).toMatchObject(expected);
  });

  it('an assistant to edit fills the form with its own settings, its local model and group included', () => {
    const values = valuesOfAssistant(
      {
        id: 'a1',
        name: 'Pocket',
        prompt: 'Short.',
        prompt_file: 'f9',
        neural_network_id: '1',
        folder_id: 'g1',
        settings: { model: 'echo', max_tokens: 900, temperature: 0.5, allowed_message_types: ['file_to_text'], local_model_id: 'qwen' },
      },
      [other, scripted],
    );
    expect(values).toMatchObject({
      name: 'Pocket',
      promptFileId: 'f9',
      network: scripted,
      model: 'echo',
      maxTokens: '900',
      temperature: 0.5,
      messageTypes: ['file_to_text'],
      folderId: 'g1',
      localModelId: 'qwen',
    });
  });
});
