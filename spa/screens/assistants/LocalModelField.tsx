import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { DESKTOP_LOCAL_MODELS, findLocalModel } from '@/model/local-ai/catalog';
import { Button } from '@/ui';
import { LocalModelSelectSheet } from '@/screens/local-models/LocalModelSelectSheet';

/** The model of a local assistant: one of the models installed on this computer, picked from the catalogue. */
export function LocalModelField({ value, onChange }: { value: string | null; onChange: (id: string | null) => void }) {
  const { t } = useTranslation();
  const [picking, setPicking] = useState(false);
  // An assistant made on the desktop may be edited elsewhere: its model is still named, not shown as an id.
  const chosen = value ? ((findLocalModel(value) ?? DESKTOP_LOCAL_MODELS.find((m) => m.id === value))?.name ?? value) : null;
  return (
    <div className="ui-field" data-testid="local-model-field">
      <span className="ui-field__label">{t('assistants.form_model')}</span>
      <Button variant="secondary" className="as-picker" onClick={() => setPicking(true)} testId="local-model-choose">
        {chosen ?? t('assistants.form_choose_model')}
      </Button>
      <span className="ui-field__hint">{t('assistants.form_local_model_hint')}</span>
      {picking && (
        <LocalModelSelectSheet
          onClose={() => setPicking(false)}
          onSelect={(id) => {
            setPicking(false);
            onChange(id);
          }}
        />
      )}
    </div>
  );
}
