import { useTranslation } from 'react-i18next';
import { Link } from 'react-router-dom';
import { isLocalLlmSupported, trainedContext, type LocalModel } from '@/model/local-ai/catalog';
import { formatFileSizeBytes } from '@/lib/file-size';
import { LocalModelsModel, useLocalModels } from '@/model/local-ai/local-models';
import { Button, buttonClass, Sheet } from '@/ui';
import { ContextSizeField } from './ContextSizeField';
import { DownloadFailure } from './DownloadFailure';
import { LocalModelProgressBar } from './LocalModelProgressBar';
import { actionText, runDownloadAction } from './model-actions';
import { useRemoveModel } from './useRemoveModel';

export interface LocalModelDetailSheetProps {
  model: LocalModel;
  onClose: () => void;
}

/** Everything about one catalog model, with its download, pause, resume or delete button. */
export function LocalModelDetailSheet({ model, onClose }: LocalModelDetailSheetProps) {
  const { t, i18n } = useTranslation();
  const record = useLocalModels((s) => s.models[model.id]);
  const fits = useLocalModels((s) => s.meetsRam(model));
  const totalRamGb = useLocalModels((s) => s.totalRamGb);
  const remove = useRemoveModel();
  if (!record) return null;

  const installed = record.status === 'installed';
  const blocked = !installed && !fits;
  // The model's own maximum; what it starts with is chosen below. Grouping follows the interface language.
  const tokens = new Intl.NumberFormat(i18n.language).format(trainedContext(model));

  return (
    <Sheet title={model.name} onClose={onClose} testId="local-model-detail">
      <p className="lm-detail__by">{t('local_models.by_vendor', { vendor: model.vendor, license: model.license })}</p>
      <p className="lm-detail__description">{model.description}</p>
      <dl className="lm-facts">
        <div>
          <dt>{t('local_models.fact_size')}</dt>
          <dd>{formatFileSizeBytes(model.sizeBytes)}</dd>
        </div>
        <div>
          <dt>{t('local_models.fact_context')}</dt>
          <dd>{t('local_models.context_up_to', { tokens })}</dd>
        </div>
        <div>
          <dt>{t('local_models.fact_ram')}</dt>
          <dd className={blocked ? 'lm-text-danger' : undefined}>{t('local_models.ram_value', { gb: model.minRamGb })}</dd>
        </div>
        <div>
          <dt>{t('local_models.fact_cost')}</dt>
          <dd className="lm-text-success">{t('local_models.cost_free')}</dd>
        </div>
      </dl>
      {isLocalLlmSupported() && <ContextSizeField model={model} />}
      {(record.status === 'downloading' || record.status === 'paused') && (
        <LocalModelProgressBar
          bytesWritten={record.bytesWritten}
          totalBytes={record.totalBytes}
          bytesPerSec={record.bytesPerSec}
          paused={record.status === 'paused'}
        />
      )}
      <DownloadFailure record={record} />
      {blocked && (
        <p className="lm-error" data-testid="local-model-detail-needs-ram">
          {t('local_models.needs_ram_detail', { gb: model.minRamGb, have: totalRamGb })}
        </p>
      )}
      {isLocalLlmSupported() &&
        (installed ? (
          <div className="lm-detail__buttons">
            <Link className={buttonClass({ wide: true })} to={`/local-chat/${encodeURIComponent(model.id)}`} data-testid="local-model-detail-open-chat">
              {t('local_models.open_chat')}
            </Link>
            <Button
              variant="secondary"
              wide
              testId="local-model-detail-delete"
              onClick={() => {
                void remove(model.id).then((removed) => removed && onClose());
              }}
            >
              {t('common.delete')}
            </Button>
          </div>
        ) : (
          <Button
            wide
            disabled={blocked}
            testId="local-model-detail-action"
            onClick={() => runDownloadAction(LocalModelsModel.getState(), model.id, record.status)}
          >
            {actionText(t, record.status)}
          </Button>
        ))}
    </Sheet>
  );
}
