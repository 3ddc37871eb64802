import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useMarketplaceAgent, type MarketplaceAgent } from '@/api/assistants';
import { failureOf, nonEmptyText } from '@/api/auth-errors';
import { sameId } from '@/api/chat-records';
import { toast } from '@/lib/toast';
import { chatModelsOf, isLocalNetwork, networkDisplayName } from '@/model/assistants/assistant-form';
import { notifyAssistantCatalogUpsert } from '@/model/assistants/assistants';
import { Button, Dialog, Spinner } from '@/ui';
import { SelectField } from './SelectField';
import { useNetworks } from './use-networks';

/** Turns a template into one of the user's assistants on a chosen provider and model. */
export function UseAgentDialog({ agent, folderId, onClose, onAdded }: { agent: MarketplaceAgent; folderId: string | null; onClose: () => void; onAdded: () => void }) {
  const { t } = useTranslation();
  const { networks } = useNetworks();
  // Templates run on the service's networks; a network without chat models has nothing to offer.
  const providers = (networks ?? []).filter((n) => !isLocalNetwork(n) && chatModelsOf(n).length > 0);
  const [networkId, setNetworkId] = useState('');
  const [model, setModel] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const network = providers.find((n) => sameId(n.id, networkId)) ?? null;

  const add = async () => {
    if (!network || !model) return;
    setSaving(true);
    setError(null);
    try {
      const assistant = await useMarketplaceAgent(agent.id, { neural_network_id: network.id, model, folder_id: folderId }, { skipErrorToast: true });
      notifyAssistantCatalogUpsert(assistant);
      toast.success(t('assistants.agent_added', { name: assistant.name ?? agent.name }));
      onAdded();
    } catch (failure) {
      setError(nonEmptyText(failureOf(failure).body.message) ?? t('assistants.use_failed'));
      setSaving(false);
    }
  };

  return (
    <Dialog
      title={t('assistants.use_agent')}
      width="form"
      onClose={saving ? null : onClose}
      testId="use-agent-dialog"
      actions={
        <>
          <Button variant="secondary" onClick={onClose} disabled={saving}>
            {t('common.cancel')}
          </Button>
          <Button onClick={() => void add()} disabled={saving || !network || !model} testId="use-agent-confirm">
            {saving && <Spinner size="sm" />}
            {t('assistants.use_agent')}
          </Button>
        </>
      }
    >
      <p className="ui-dialog__text">{agent.name}</p>
      {networks === null ? (
        <Spinner label={t('common.loading')} />
      ) : (
        <div className="as-form__fields">
          <SelectField
            label={t('assistants.use_provider')}
            value={networkId}
            placeholder={t('assistants.form_choose_network')}
            options={providers.map((n) => ({ value: String(n.id), label: networkDisplayName(n) }))}
            onChange={(value) => {
              setNetworkId(value);
              setModel('');
            }}
            testId="use-agent-provider"
          />
          <SelectField
            label={t('assistants.use_model')}
            value={model}
            placeholder={t('assistants.form_choose_model')}
            options={network ? chatModelsOf(network).map((m) => ({ value: m.model, label: m.name ?? m.model })) : []}
            onChange={setModel}
            disabled={!network}
            testId="use-agent-model"
          />
        </div>
      )}
      {error && (
        <p className="ui-field__error" role="alert">
          {error}
        </p>
      )}
    </Dialog>
  );
}
