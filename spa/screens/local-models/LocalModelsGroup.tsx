import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { isLocalLlmSupported, getLocalModels } from '@/model/local-ai/catalog';
import { LocalModelsModel, useLocalModels } from '@/model/local-ai/local-models';
import { ListRow } from '@/ui';
import { ProcessorIcon } from '@/ui/icons/local-ai';
import { LoadedModelAction, LoadedModelFacts, useLoadedModel } from './loaded-model';

export const localChatPath = (modelId: string) => `/local-chat/${encodeURIComponent(modelId)}`;

/**
 * The installed local models where chats are listed: one click opens a model's chat, which loads
 * it. The model in memory says so, with Eject (or Cancel while it loads). Nothing where local
 * models cannot run, or while none is installed.
 */
export function LocalModelsGroup() {
  const { t } = useTranslation();
  const supported = isLocalLlmSupported();
  const models = useLocalModels((s) => s.models);
  const loaded = useLoadedModel();

  useEffect(() => {
    if (!supported) return;
    const store = LocalModelsModel.getState();
    // A model file put in place by hand shows when the list opens.
    if (store.initialized) void store.reloadModels();
    else void store.init();
  }, [supported]);

  if (!supported) return null;
  const installed = getLocalModels().filter((model) => models[model.id]?.status === 'installed');
  if (installed.length === 0) return null;

  return (
    <section className="local-models-group" aria-labelledby="local-models-group-title" data-testid="local-models-group">
      <h3 className="chat-list__heading" id="local-models-group-title">
        {t('local_models.group_title')}
      </h3>
      {installed.map((model) => {
        const mine = loaded.kind !== 'none' && loaded.modelId === model.id;
        return (
          <ListRow
            key={model.id}
            to={localChatPath(model.id)}
            leading={
              <span className={`local-models-group__icon${mine ? ' local-models-group__icon--loaded' : ''}`}>
                <ProcessorIcon size={18} />
              </span>
            }
            title={model.name}
            subtitle={mine ? <LoadedModelFacts state={loaded} compact /> : t('local_chat.badge')}
            trailing={mine ? <LoadedModelAction state={loaded} /> : undefined}
            testId={`local-models-group-${model.id}`}
          />
        );
      })}
    </section>
  );
}
