import type { Dispatch } from 'react';
import { useTranslation } from 'react-i18next';
import type { NeuralNetwork } from '@/api/assistants';
import { sameId } from '@/api/chat-records';
import { formModelsOf, isLocalNetwork, messageTypesOf, networkDisplayName, temperatureRangeOf, type AssistantFormValues } from '@/model/assistants/assistant-form';
import { TextField } from '@/ui';
import { ceilingOf, chosenModel, type FormAction } from './form-state';
import { LocalModelField } from './LocalModelField';
import { SelectField } from './SelectField';

export interface FormFieldsProps {
  values: AssistantFormValues;
  dispatch: Dispatch<FormAction>;
  /** The networks to choose from (for an edit, only the assistant's own). */
  networks: readonly NeuralNetwork[];
  isNew: boolean;
}

/**
 * The inputs of the assistant form. What follows the network choice depends on its kind: a local
 * network asks only for one of the installed models; a service network for its model, the
 * instructions and the advanced settings.
 */
export function AssistantFormFields({ values, dispatch, networks, isNew }: FormFieldsProps) {
  const { t } = useTranslation();
  const local = isLocalNetwork(values.network);
  return (
    <div className="as-form__fields">
      <fieldset className="as-form__section">
        <legend className="as-form__legend">{t('assistants.form_essential')}</legend>
        <TextField label={t('assistants.form_name')} value={values.name} onChange={(value) => dispatch({ type: 'name', value })} testId="assistant-name" />
        <SelectField
          label={t('assistants.form_network')}
          value={values.network ? String(values.network.id) : ''}
          placeholder={t('assistants.form_choose_network')}
          options={networks.map((n) => ({ value: String(n.id), label: networkDisplayName(n) }))}
          onChange={(id) => {
            const network = networks.find((n) => sameId(n.id, id));
            if (network) dispatch({ type: 'network', network });
          }}
          disabled={!isNew}
          testId="assistant-network"
        />
        {local ? (
          <LocalModelField value={values.localModelId ?? null} onChange={(id) => dispatch({ type: 'localModel', id })} />
        ) : (
          <ServiceModelField values={values} dispatch={dispatch} isNew={isNew} />
        )}
      </fieldset>
      {!local && <InstructionsSection values={values} dispatch={dispatch} />}
      {!local && <AdvancedSection values={values} dispatch={dispatch} />}
    </div>
  );
}

function ServiceModelField({ values, dispatch, isNew }: Pick<FormFieldsProps, 'values' | 'dispatch' | 'isNew'>) {
  const { t } = useTranslation();
  const models = values.network ? formModelsOf(values.network) : [];
  const options = models.map((m) => ({ value: m.model, label: m.name ?? m.model }));
  // An assistant whose model the network no longer offers still shows what it runs on.
  if (values.model && !models.some((m) => m.model === values.model)) options.push({ value: values.model, label: values.model });
  return (
    <SelectField
      label={t('assistants.form_model')}
      value={values.model ?? ''}
      placeholder={t('assistants.form_choose_model')}
      options={options}
      onChange={(model) => dispatch({ type: 'model', model })}
      disabled={!isNew || !values.network}
      hint={isNew ? undefined : t('assistants.form_fixed_model')}
      testId="assistant-model"
    />
  );
}

function InstructionsSection({ values, dispatch }: Pick<FormFieldsProps, 'values' | 'dispatch'>) {
  const { t } = useTranslation();
  return (
    <fieldset className="as-form__section">
      <legend className="as-form__legend">{t('assistants.form_instructions')}</legend>
      <textarea
        className="ui-field__input as-form__prompt"
        aria-label={t('assistants.form_instructions')}
        placeholder={t('assistants.form_prompt_placeholder')}
        value={values.prompt}
        onChange={(event) => dispatch({ type: 'prompt', value: event.target.value })}
        rows={5}
        data-testid="assistant-prompt"
      />
      {values.promptFileId !== null && (
        <p className="as-form__file" data-testid="assistant-prompt-file">
          <span className="as-badge">{t('assistants.form_attached_file')}</span>
          <span className="ui-field__hint">{t('assistants.form_attached_file_hint')}</span>
        </p>
      )}
    </fieldset>
  );
}

function AdvancedSection({ values, dispatch }: Pick<FormFieldsProps, 'values' | 'dispatch'>) {
  const { t } = useTranslation();
  const ceiling = ceilingOf(values);
  const range = temperatureRangeOf(chosenModel(values));
  const types = messageTypesOf(chosenModel(values));
  return (
    <fieldset className="as-form__section">
      <legend className="as-form__legend">{t('assistants.form_advanced')}</legend>
      <TextField
        label={t('assistants.form_max_tokens')}
        value={values.maxTokens}
        onChange={(value) => dispatch({ type: 'maxTokens', value })}
        inputMode="numeric"
        hint={t('assistants.form_max_tokens_hint', { max: ceiling })}
        testId="assistant-max-tokens"
      />
      <label className="ui-field">
        <span className="ui-field__label">
          {t('assistants.form_temperature')} <output className="as-form__value">{values.temperature}</output>
        </span>
        <input
          type="range"
          min={range.min}
          max={range.max}
          step={range.step}
          value={values.temperature}
          onChange={(event) => dispatch({ type: 'temperature', value: Number(event.target.value) })}
          data-testid="assistant-temperature"
        />
      </label>
      <div className="ui-field" role="group" aria-label={t('assistants.form_message_types')}>
        <span className="ui-field__label">{t('assistants.form_message_types')}</span>
        <div className="as-form__types">
          {types.map((type) => (
            <label key={type} className="as-check">
              <input type="checkbox" checked={values.messageTypes.includes(type)} onChange={() => dispatch({ type: 'toggleType', messageType: type })} />
              {t(`assistants.type_${type}` as 'assistants.type_text_to_text')}
            </label>
          ))}
        </div>
      </div>
    </fieldset>
  );
}
