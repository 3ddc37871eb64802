import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { getLocalModels, type LocalModel } from '@/model/local-ai/catalog';
import { LocalModelsModel, useLocalModels } from '@/model/local-ai/local-models';
import { Button, Sheet } from '@/ui';
import { LoadingView } from '@/screens/shell/LoadingView';
import { LocalModelCard } from './LocalModelCard';
import { LocalModelDetailSheet } from './LocalModelDetailSheet';
import './local-models.css';

export interface LocalModelSelectSheetProps {
  onSelect: (modelId: string) => void;
  onClose: () => void;
}

/** The local assistant form's model picker: every catalog model, installed ones selectable. */
export function LocalModelSelectSheet({ onSelect, onClose }: LocalModelSelectSheetProps) {
  const { t } = useTranslation();
  const [loading, setLoading] = useState(true);
  const [detail, setDetail] = useState<LocalModel | null>(null);
  const models = useLocalModels((s) => s.models);

  useEffect(() => {
    let current = true;
    void LocalModelsModel.getState()
      .reloadModels()
      .finally(() => {
        if (current) setLoading(false);
      });
    return () => {
      current = false;
    };
  }, []);

  return (
    <>
      <Sheet
        title={t('local_models.select_title')}
        subtitle={t('local_models.select_subtitle')}
        onClose={onClose}
        testId="local-model-select"
        className="lm-sheet--picker"
      >
        {loading ? (
          <LoadingView />
        ) : (
          <div className="lm-list">
            {getLocalModels().map((model) => (
              <LocalModelCard
                key={model.id}
                model={model}
                onOpen={setDetail}
                footer={
                  models[model.id]?.status === 'installed' && (
                    <Button
                      wide
                      testId={`local-model-select-${model.id}`}
                      onClick={() => {
                        onSelect(model.id);
                        onClose();
                      }}
                    >
                      {t('local_models.select')}
                    </Button>
                  )
                }
              />
            ))}
          </div>
        )}
      </Sheet>
      {detail && <LocalModelDetailSheet model={detail} onClose={() => setDetail(null)} />}
    </>
  );
}
