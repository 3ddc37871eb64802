import { useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { isLocalLlmSupported, type LocalModel } from '@/model/local-ai/catalog';
import { formatFileSizeBytes } from '@/lib/file-size';
import { LocalModelsModel, useLocalModels, type DownloadRecord } from '@/model/local-ai/local-models';
import { Link } from 'react-router-dom';
import { buttonClass, ConfirmDialog, IconButton } from '@/ui';
import { BinIcon, CheckIcon, DownloadIcon, PauseIcon, PlayIcon } from '@/ui/icons/local-ai';
import { DownloadFailure } from './DownloadFailure';
import { LocalModelProgressBar } from './LocalModelProgressBar';
import { actionText, runDownloadAction, statusText } from './model-actions';
import { useRemoveModel } from './useRemoveModel';

function ActionIcon({ status }: { status: DownloadRecord['status'] }) {
  switch (status) {
    case 'downloading':
      return <PauseIcon />;
    case 'paused':
      return <PlayIcon />;
    case 'installed':
      return <BinIcon />;
    default:
      return <DownloadIcon />;
  }
}

export interface LocalModelCardProps {
  model: LocalModel;
  onOpen: (model: LocalModel) => void;
  /** Extra content under the card (the picker's "Select"). */
  footer?: ReactNode;
}

/** One catalog model: facts, chips, progress or error, and the download / pause / resume / delete button. */
export function LocalModelCard({ model, onOpen, footer }: LocalModelCardProps) {
  const { t } = useTranslation();
  const record = useLocalModels((s) => s.models[model.id]);
  const fits = useLocalModels((s) => s.meetsRam(model));
  const [confirming, setConfirming] = useState(false);
  const remove = useRemoveModel();
  if (!record) return null;

  const installed = record.status === 'installed';
  const blocked = !installed && !fits;
  const facts = [model.vendor, model.license, formatFileSizeBytes(model.sizeBytes), t('local_models.ram', { gb: model.minRamGb })];

  const onAction = () => {
    if (installed) setConfirming(true);
    else runDownloadAction(LocalModelsModel.getState(), model.id, record.status);
  };

  return (
    <article
      className="lm-card"
      data-testid={`local-model-card-${model.id}`}
      data-status={record.status === 'checking' ? undefined : record.status}
    >
      <div className="lm-card__row">
        <button
          type="button"
          className="lm-card__main"
          aria-label={`${model.name} — ${statusText(t, record.status)}`}
          onClick={() => onOpen(model)}
        >
          <span className="lm-card__name">{model.name}</span>
          <span className="lm-card__facts">{facts.join(' · ')}</span>
          <span className="lm-chips">
            {blocked && (
              <span className="lm-chip lm-chip--danger" data-testid="local-model-chip-needs">
                {t('local_models.chip_needs', { gb: model.minRamGb })}
              </span>
            )}
            <span className="lm-chip lm-chip--success">{t('local_models.chip_free')}</span>
            {installed && (
              <span className="lm-chip lm-chip--ready" data-testid="local-model-chip-ready">
                <CheckIcon size={14} />
                {t('local_models.chip_ready')}
              </span>
            )}
          </span>
        </button>
        {isLocalLlmSupported() && installed && (
          <Link
            className={buttonClass({ size: 'sm' })}
            to={`/local-chat/${encodeURIComponent(model.id)}`}
            data-testid={`local-model-chat-${model.id}`}
          >
            {t('local_models.action_chat')}
          </Link>
        )}
        {isLocalLlmSupported() && (
          <IconButton
            variant="filled"
            label={actionText(t, record.status)}
            icon={<ActionIcon status={record.status} />}
            disabled={blocked}
            onClick={onAction}
            testId={`local-model-action-${model.id}`}
          />
        )}
      </div>
      {(record.status === 'downloading' || record.status === 'paused') && (
        <LocalModelProgressBar
          bytesWritten={record.bytesWritten}
          totalBytes={record.totalBytes}
          bytesPerSec={record.bytesPerSec}
          paused={record.status === 'paused'}
        />
      )}
      <DownloadFailure record={record} testId={`local-model-error-${model.id}`} />
      {footer}
      {confirming && (
        <ConfirmDialog
          title={t('local_models.delete_title')}
          text={t('local_models.delete_text', { name: model.name })}
          confirmLabel={t('common.delete')}
          destructive
          onCancel={() => setConfirming(false)}
          onConfirm={() => {
            setConfirming(false);
            void remove(model.id);
          }}
          testId="local-model-delete"
        />
      )}
    </article>
  );
}
