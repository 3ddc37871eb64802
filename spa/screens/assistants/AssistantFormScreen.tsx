import { useEffect, useMemo, useReducer, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useSearchParams } from 'react-router-dom';
import type { NeuralNetwork } from '@/api/assistants';
import { sameId, type AssistantRecord } from '@/api/chat-records';
import { isLocalLlmSupported } from '@/model/local-ai/catalog';
import {
  editAssistantBody,
  formNetworkList,
  isLocalNetwork,
  newAssistantBody,
  validateAssistantForm,
  type AssistantFormValues,
  type FormProblem,
} from '@/model/assistants/assistant-form';
import { takeStashedAssistant, UserAssistantsModel } from '@/model/assistants/assistants';
import { Button, Dialog, Spinner } from '@/ui';
import { AssistantFormFields } from './AssistantFormFields';
import { emptyFormValues, formReducer, valuesOfAssistant } from './form-state';
import { useGoBack } from './navigation';
import { OverlayPage } from './OverlayPage';
import { useNetworks, type NetworksView } from './use-networks';
import './assistants.css';

type Target = { kind: 'new' } | { kind: 'loading' } | { kind: 'edit'; assistant: AssistantRecord } | { kind: 'missing' };

/**
 * The assistant form as an overlay: "/assistant/create" makes a new assistant (inside the group of
 * `folder_id` when given), "?id=" edits one. The list hands the record over so that no reload is needed.
 */
export function AssistantFormScreen() {
  const { t } = useTranslation();
  const [params] = useSearchParams();
  const editId = params.get('id');
  const folderId = params.get('folder_id');
  const goBack = useGoBack();
  const catalogue = useNetworks();
  const [target, setTarget] = useState<Target>(() => {
    if (editId === null) return { kind: 'new' };
    const stashed = takeStashedAssistant(editId);
    return stashed ? { kind: 'edit', assistant: stashed } : { kind: 'loading' };
  });

  useEffect(() => {
    if (target.kind !== 'loading' || editId === null) return;
    let live = true;
    UserAssistantsModel.ensureUserAssistants().then(
      (list) => {
        const found = list.find((a) => sameId(a.id, editId));
        if (live) setTarget(found ? { kind: 'edit', assistant: found } : { kind: 'missing' });
      },
      () => live && setTarget({ kind: 'missing' }),
    );
    return () => {
      live = false;
    };
  }, [target.kind, editId]);

  if (target.kind === 'missing') {
    return (
      <Dialog
        title={t('assistants.something_wrong')}
        role="alertdialog"
        onClose={goBack}
        testId="assistant-not-found"
        actions={<Button onClick={goBack}>{t('common.ok')}</Button>}
      >
        <p className="ui-dialog__text">{t('assistants.not_found')}</p>
      </Dialog>
    );
  }
  // An edit waits for the catalogue so that the assistant's network and model are known.
  if (target.kind === 'loading' || (target.kind === 'edit' && catalogue.loading)) {
    return (
      <OverlayPage title={t('assistants.form_edit_title')} actions={<Button variant="secondary" onClick={goBack}>{t('common.cancel')}</Button>}>
        <Spinner size="lg" label={t('common.loading')} className="as-spinner" />
      </OverlayPage>
    );
  }
  const assistant = target.kind === 'edit' ? target.assistant : null;
  return (
    <AssistantForm
      key={assistant ? String(assistant.id) : 'new'}
      assistant={assistant}
      initial={assistant ? valuesOfAssistant(assistant, catalogue.networks ?? []) : emptyFormValues(folderId)}
      catalogue={catalogue}
      onDone={goBack}
    />
  );
}

function AssistantForm({
  assistant,
  initial,
  catalogue,
  onDone,
}: {
  assistant: AssistantRecord | null;
  initial: AssistantFormValues;
  catalogue: NetworksView;
  onDone: () => void;
}) {
  const { t } = useTranslation();
  const isNew = assistant === null;
  const [values, dispatch] = useReducer(formReducer(isNew), initial);
  const [problem, setProblem] = useState<FormProblem | null>(null);
  const [saving, setSaving] = useState(false);
  const networks: NeuralNetwork[] = useMemo(() => {
    if (!isNew) return values.network ? [values.network] : [];
    return formNetworkList(catalogue.networks ?? [], isLocalLlmSupported(), t('assistants.local_network'));
  }, [isNew, values.network, catalogue.networks, t]);

  const submit = async () => {
    const isLocal = isLocalNetwork(values.network);
    const found = validateAssistantForm(values, { isNew, networksLoading: catalogue.loading, isLocal });
    if (found) {
      setProblem(found);
      return;
    }
    if (assistant) {
      // A local assistant is saved with the whole body of a new one, so its local model stays named.
      const body = isLocal ? newAssistantBody(values, true) : editAssistantBody(assistant, values);
      void UserAssistantsModel.updateAssistantOnServer(assistant.id, body);
      onDone();
      return;
    }
    setSaving(true);
    await UserAssistantsModel.createAssistantOnServer(newAssistantBody(values, isLocal));
    onDone();
  };

  return (
    <OverlayPage
      title={isNew ? t('assistants.form_new_title') : t('assistants.form_edit_title')}
      testId="assistant-form"
      actions={
        <>
          <Button variant="secondary" onClick={onDone} disabled={saving} testId="assistant-form-cancel">
            {t('common.cancel')}
          </Button>
          <Button onClick={() => void submit()} disabled={saving || catalogue.failed} testId="assistant-form-submit">
            {saving && <Spinner size="sm" />}
            {isNew ? t('assistants.form_create') : t('common.save')}
          </Button>
        </>
      }
    >
      {catalogue.failed && (
        <button type="button" className="as-banner" onClick={catalogue.retry} data-testid="networks-retry">
          {t('assistants.form_networks_failed')}
        </button>
      )}
      {assistant?.is_model_active === false && (
        <p className="as-banner as-banner--static" role="note">
          <strong>{t('assistants.badge_model_inactive')}</strong> {t('assistants.model_inactive_text')}
        </p>
      )}
      <form
        onSubmit={(event) => {
          event.preventDefault();
          void submit();
        }}
      >
        <AssistantFormFields values={values} dispatch={dispatch} networks={networks} isNew={isNew} />
      </form>
      {problem && (
        <Dialog
          title={t('assistants.form_check_title')}
          role="alertdialog"
          onClose={() => setProblem(null)}
          testId="assistant-form-problem"
          actions={
            <Button onClick={() => setProblem(null)} data-autofocus>
              {t('common.ok')}
            </Button>
          }
        >
          <p className="ui-dialog__text">{t(`assistants.${problem}`)}</p>
        </Dialog>
      )}
    </OverlayPage>
  );
}
