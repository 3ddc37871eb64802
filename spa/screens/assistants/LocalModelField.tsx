import { useTranslation } from 'react-i18next';

/**
 * The model of a local assistant: one of the models installed on this computer. The picker of
 * installed models belongs with the local model screens; until it is wired in here, the field shows
 * the model the assistant already has, so that saving never loses it.
 */
export function LocalModelField({ value }: { value: string | null; onChange: (id: string | null) => void }) {
  const { t } = useTranslation();
  return (
    <div className="ui-field" data-testid="local-model-field">
      <span className="ui-field__label">{t('assistants.form_model')}</span>
      <span className="as-readout">{value ?? t('assistants.form_choose_model')}</span>
      <span className="ui-field__hint">{t('assistants.form_local_model_hint')}</span>
    </div>
  );
}
