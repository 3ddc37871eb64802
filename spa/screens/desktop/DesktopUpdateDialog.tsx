import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { StoreApi } from 'zustand/vanilla';
import { classifyHostFailure, isUnreachable } from '@/model/desktop/host';
import { DesktopUpdateModel, useDesktopUpdate, type DesktopUpdateState } from '@/model/desktop-update/store';
import { Button, Dialog } from '@/ui';
import './desktop.css';

/** The filled part of the bar never shrinks below this, so a download that just began still shows. */
export const MIN_PROGRESS_BAR_PERCENT = 4;

export function progressPercent(progress: number): number {
  return Math.round(100 * progress);
}

function ProgressBar({ progress }: { progress: number }) {
  const { t } = useTranslation();
  const percent = progressPercent(progress);
  return (
    <div className="update-dialog__progress">
      <div
        className="update-dialog__bar"
        role="progressbar"
        aria-label={t('update.progress')}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={percent}
      >
        <div
          className="update-dialog__bar-fill"
          data-testid="update-progress-fill"
          style={{ width: `${Math.max(MIN_PROGRESS_BAR_PERCENT, percent)}%` }}
        />
      </div>
      <span className="update-dialog__percent" data-testid="update-progress-percent">
        {t('update.percent', { percent })}
      </span>
    </div>
  );
}

/**
 * The update dialog: the question, the download, "up to date" and the failure. While downloading
 * it cannot be dismissed, since the download and the restart that follows go on regardless.
 */
export function DesktopUpdateDialog({ model = DesktopUpdateModel }: { model?: StoreApi<DesktopUpdateState> }) {
  const { t } = useTranslation();
  const mode = useDesktopUpdate((s) => s.mode, model);
  const version = useDesktopUpdate((s) => s.version, model);
  const notes = useDesktopUpdate((s) => s.notes, model);
  const progress = useDesktopUpdate((s) => s.progress, model);
  const errorMsg = useDesktopUpdate((s) => s.errorMsg, model);
  const dismissible = mode !== 'hidden' && mode !== 'downloading';

  if (mode === 'hidden') return null;
  const { accept, decline, dismiss } = model.getState();

  let title: string;
  let body: ReactNode;
  let buttons: ReactNode = (
    <Button size="sm" testId="update-ok" onClick={dismiss} data-autofocus>
      {t('common.ok')}
    </Button>
  );
  switch (mode) {
    case 'available':
      title = t('update.available_title');
      body = (
        <>
          <p className="update-dialog__text">{t('update.available_text', { version })}</p>
          {notes !== '' && (
            <p className="update-dialog__notes" data-testid="update-notes">
              {notes}
            </p>
          )}
        </>
      );
      buttons = (
        <>
          <Button size="sm" variant="secondary" testId="update-later" onClick={decline}>
            {t('update.later')}
          </Button>
          <Button size="sm" testId="update-now" onClick={accept} data-autofocus>
            {t('update.update_now')}
          </Button>
        </>
      );
      break;
    case 'downloading':
      title = t('update.downloading_title');
      body = (
        <>
          <p className="update-dialog__text">{t('update.downloading_text')}</p>
          <ProgressBar progress={progress} />
        </>
      );
      buttons = null;
      break;
    case 'uptodate':
      title = t('update.uptodate_title');
      body = (
        <p className="update-dialog__text">
          {version === '' ? t('update.uptodate_text_unknown') : t('update.uptodate_text', { version })}
        </p>
      );
      break;
    case 'error':
      title = t('update.error_title');
      // Being offline is the usual cause and needs no technical words; the host's text stays at hand.
      body = isUnreachable(classifyHostFailure(errorMsg)) ? (
        <>
          <p className="update-dialog__text" data-testid="update-error">
            {t('update.error_unreachable')}
          </p>
          <details className="update-dialog__detail">
            <summary>{t('update.error_details')}</summary>
            <p className="update-dialog__detail-text" data-testid="update-error-detail">
              {errorMsg}
            </p>
          </details>
        </>
      ) : (
        <p className="update-dialog__text update-dialog__error" data-testid="update-error">
          {errorMsg}
        </p>
      );
      break;
  }

  return (
    <Dialog
      title={title}
      onClose={dismissible ? dismiss : null}
      layer="top"
      actions={buttons}
      testId="update-dialog"
      data={{ 'data-mode': mode }}
    >
      {body}
    </Dialog>
  );
}
