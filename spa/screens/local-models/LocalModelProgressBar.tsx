import { useTranslation } from 'react-i18next';
import { progressLabels } from './progress';

export interface LocalModelProgressBarProps {
  bytesWritten: number;
  totalBytes: number;
  bytesPerSec: number | null;
  paused: boolean;
}

/** A download's bar, its sizes and its percentage with the time left (or "paused"). */
export function LocalModelProgressBar({ bytesWritten, totalBytes, bytesPerSec, paused }: LocalModelProgressBarProps) {
  const { t } = useTranslation();
  const { percent, sizes, status } = progressLabels(t, bytesWritten, totalBytes, bytesPerSec, paused);
  return (
    <div className="lm-progress" data-testid="local-model-progress">
      <div
        className={`lm-progress__track${paused ? ' lm-progress__track--paused' : ''}`}
        role="progressbar"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={percent}
      >
        <div className="lm-progress__fill" style={{ width: `${percent}%` }} />
      </div>
      <div className="lm-progress__labels">
        <span>{sizes}</span>
        <span data-testid="local-model-progress-status">{status}</span>
      </div>
    </div>
  );
}
