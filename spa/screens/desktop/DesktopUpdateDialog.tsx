import { useEffect, useId, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { StoreApi } from 'zustand/vanilla';
import { DesktopUpdateModel, useDesktopUpdate, type DesktopUpdateState } from '../../model/desktop-update';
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
  const titleId = useId();
  const mode = useDesktopUpdate((s) => s.mode, model);
  const version = useDesktopUpdate((s) => s.version, model);
  const notes = useDesktopUpdate((s) => s.notes, model);
  const progress = useDesktopUpdate((s) => s.progress, model);
  const errorMsg = useDesktopUpdate((s) => s.errorMsg, model);
  const dismissible = mode !== 'hidden' && mode !== 'downloading';

  useEffect(() => {
    if (!dismissible) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') model.getState().dismiss();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [dismissible, model]);

  if (mode === 'hidden') return null;
  const { accept, decline, dismiss } = model.getState();

  let title: string;
  let body: ReactNode;
  let buttons: ReactNode = (
    <button type="button" className="update-dialog__primary" data-testid="update-ok" onClick={dismiss} autoFocus>
      {t('update.ok')}
    </button>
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
          <button type="button" className="update-dialog__secondary" data-testid="update-later" onClick={decline}>
            {t('update.later')}
          </button>
          <button type="button" className="update-dialog__primary" data-testid="update-now" onClick={accept} autoFocus>
            {t('update.update_now')}
          </button>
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
      body = <p className="update-dialog__text update-dialog__error">{errorMsg}</p>;
      break;
  }

  return (
    <div
      className="update-dialog__backdrop"
      data-testid="update-dialog-backdrop"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget && dismissible) dismiss();
      }}
    >
      <div
        className="update-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        data-testid="update-dialog"
        data-mode={mode}
      >
        <h2 id={titleId} className="update-dialog__title">
          {title}
        </h2>
        {body}
        {buttons && <div className="update-dialog__buttons">{buttons}</div>}
      </div>
    </div>
  );
}
