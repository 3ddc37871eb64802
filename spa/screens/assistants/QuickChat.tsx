import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';
import { updateQuickChatSettings, type NeuralNetwork } from '@/api/assistants';
import { sameId } from '@/api/chat-records';
import { chatModelsOf, isLocalNetwork, networkDisplayName } from '@/model/assistants/assistant-form';
import { QuickChat } from '@/model/assistants/quick-chat';
import { session, useSession } from '@/model/session/session';
import { Button, Dialog, Spinner } from '@/ui';
import { chatPath } from './navigation';
import { SelectField } from './SelectField';
import { useNetworks } from './use-networks';

/** One tap to a new chat with a ready assistant; prepared while the screen is shown. */
export function QuickChatButton() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const user = useSession((s) => s.user);
  const [starting, setStarting] = useState(false);
  useEffect(() => {
    void QuickChat.prepareQuickChat(user);
  }, [user]);
  const start = async () => {
    setStarting(true);
    try {
      const id = await QuickChat.startQuickChat(user);
      if (id !== null) navigate(chatPath(id));
    } finally {
      setStarting(false);
    }
  };
  return (
    <Button size="sm" onClick={() => void start()} disabled={starting} testId="quick-chat">
      {starting && <Spinner size="sm" />}
      {t('assistants.quick_chat')}
    </Button>
  );
}

/** Networks a quick chat can run on: the service's, with at least one chat model. */
function quickChatNetworks(networks: readonly NeuralNetwork[]): NeuralNetwork[] {
  return networks.filter((n) => !isLocalNetwork(n) && chatModelsOf(n).length > 0);
}

/** The user's choice of network and model for quick chats; the answer becomes the session's user. */
export function QuickChatSettingsDialog({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  const user = useSession((s) => s.user);
  const { networks } = useNetworks();
  const offered = quickChatNetworks(networks ?? []);
  const [networkId, setNetworkId] = useState<string>(user?.quick_chat_neural_network_id != null ? String(user.quick_chat_neural_network_id) : '');
  const [model, setModel] = useState<string>(user?.quick_chat_model ?? '');
  const [saving, setSaving] = useState(false);
  const network = offered.find((n) => sameId(n.id, networkId)) ?? null;
  const models = network ? chatModelsOf(network) : [];

  const save = async () => {
    if (!network || !model) return;
    setSaving(true);
    try {
      session.replaceUser(await updateQuickChatSettings(network.id, model));
      QuickChat.reset();
      onClose();
    } catch {
      // The shared notice tells why; the dialog stays for another try.
    } finally {
      setSaving(false);
    }
  };

  return (
    <Dialog
      title={t('assistants.quick_chat_model')}
      width="form"
      onClose={saving ? null : onClose}
      testId="quick-chat-settings"
      actions={
        <>
          <Button variant="secondary" onClick={onClose} disabled={saving}>
            {t('common.cancel')}
          </Button>
          <Button onClick={() => void save()} disabled={saving || !network || !model} testId="quick-chat-save">
            {t('common.save')}
          </Button>
        </>
      }
    >
      <p className="ui-dialog__text">{t('assistants.quick_chat_model_text')}</p>
      {networks === null ? (
        <Spinner label={t('common.loading')} />
      ) : (
        <div className="as-form__fields">
          <SelectField
            label={t('assistants.use_provider')}
            value={networkId}
            placeholder={t('assistants.form_choose_network')}
            options={offered.map((n) => ({ value: String(n.id), label: networkDisplayName(n) }))}
            onChange={(value) => {
              setNetworkId(value);
              setModel('');
            }}
          />
          <SelectField
            label={t('assistants.use_model')}
            value={model}
            placeholder={t('assistants.form_choose_model')}
            options={models.map((m) => ({ value: m.model, label: m.name ?? m.model }))}
            onChange={setModel}
            disabled={!network}
          />
        </div>
      )}
    </Dialog>
  );
}
