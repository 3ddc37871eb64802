import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useSearchParams } from 'react-router-dom';
import { AssistantFoldersModel, DEFAULT_GROUP_COLOR, GROUP_COLORS, useAssistantFolders } from '@/model/assistants/assistant-folders';
import { Button, Dialog, Spinner, TextField } from '@/ui';
import { GROUPS_PATH, useGoBack } from './navigation';
import { OverlayPage } from './OverlayPage';
import './assistants.css';

/**
 * The group form as an overlay: a new group ("?assistant_id=" puts that assistant into it) or,
 * with "?id=", a group's new name and colour.
 */
export function GroupFormScreen() {
  const { t } = useTranslation();
  const [params] = useSearchParams();
  const editId = params.get('id');
  const assistantId = params.get('assistant_id');
  const goBack = useGoBack(GROUPS_PATH);
  const loaded = useAssistantFolders((s) => s.loaded);
  useEffect(() => {
    void AssistantFoldersModel.ensureLoaded();
  }, []);

  if (editId !== null && !loaded) {
    return (
      <OverlayPage title={t('assistants.group_edit_title')}>
        <Spinner size="lg" label={t('common.loading')} className="as-spinner" />
      </OverlayPage>
    );
  }
  const group = editId !== null ? AssistantFoldersModel.findById(editId) : null;
  if (editId !== null && !group) {
    return (
      <Dialog title={t('assistants.something_wrong')} role="alertdialog" onClose={goBack} actions={<Button onClick={goBack}>{t('common.ok')}</Button>}>
        <p className="ui-dialog__text">{t('assistants.group_not_found')}</p>
      </Dialog>
    );
  }
  return <GroupForm initialName={group?.name ?? ''} initialColor={group?.color || DEFAULT_GROUP_COLOR} editId={editId} assistantId={assistantId} onDone={goBack} />;
}

function GroupForm({
  initialName,
  initialColor,
  editId,
  assistantId,
  onDone,
}: {
  initialName: string;
  initialColor: string;
  editId: string | null;
  assistantId: string | null;
  onDone: () => void;
}) {
  const { t } = useTranslation();
  const [name, setName] = useState(initialName);
  const [color, setColor] = useState(initialColor);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  const submit = async () => {
    if (name.trim() === '') {
      setError(t('assistants.group_enter_name'));
      return;
    }
    setSaving(true);
    const ok =
      editId !== null
        ? await AssistantFoldersModel.updateFolder(editId, { name, color })
        : (await AssistantFoldersModel.createFolder(name, color, assistantId)) !== null;
    setSaving(false);
    // On failure the shared notice says why and the form stays for another try.
    if (ok) onDone();
  };

  const custom = !GROUP_COLORS.includes(color as (typeof GROUP_COLORS)[number]);
  return (
    <OverlayPage
      title={editId !== null ? t('assistants.group_edit_title') : t('assistants.group_new_title')}
      testId="group-form"
      actions={
        <>
          <Button variant="secondary" onClick={onDone} disabled={saving}>
            {t('common.cancel')}
          </Button>
          <Button onClick={() => void submit()} disabled={saving} testId="group-form-submit">
            {editId !== null ? t('common.save') : t('assistants.form_create')}
          </Button>
        </>
      }
    >
      <form
        className="as-form__fields"
        onSubmit={(event) => {
          event.preventDefault();
          void submit();
        }}
      >
        <TextField
          label={t('assistants.group_name')}
          value={name}
          onChange={(value) => {
            setName(value);
            setError(null);
          }}
          error={error}
          maxLength={100}
          testId="group-name"
        />
        <div className="ui-field" role="radiogroup" aria-label={t('assistants.group_color')}>
          <span className="ui-field__label">{t('assistants.group_color')}</span>
          <div className="as-swatches">
            {GROUP_COLORS.map((c) => (
              <button
                key={c}
                type="button"
                role="radio"
                aria-checked={color === c}
                aria-label={c}
                className="as-swatch"
                style={{ background: c }}
                onClick={() => setColor(c)}
              />
            ))}
            <label className={`as-swatch as-swatch--custom${custom ? ' as-swatch--chosen' : ''}`} title={t('assistants.group_custom_color')}>
              <input type="color" aria-label={t('assistants.group_custom_color')} value={color} onChange={(e) => setColor(e.target.value)} />
            </label>
          </div>
        </div>
      </form>
    </OverlayPage>
  );
}
