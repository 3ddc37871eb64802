import { useEffect, useRef, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { CloseIcon } from '../icons/LocalAiIcons';

// Sheets open over each other (the picker opens the detail sheet); Escape closes only the top one.
const openSheets: symbol[] = [];

function useEscapeToClose(onClose: () => void) {
  const latest = useRef(onClose);
  latest.current = onClose;
  useEffect(() => {
    const me = Symbol('sheet');
    openSheets.push(me);
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || openSheets[openSheets.length - 1] !== me) return;
      event.preventDefault();
      latest.current();
    };
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('keydown', onKey);
      openSheets.splice(openSheets.indexOf(me), 1);
    };
  }, []);
}

export interface BottomSheetProps {
  title: string;
  subtitle?: string;
  onClose: () => void;
  children: ReactNode;
  testId?: string;
  className?: string;
}

/** A sheet rising from the bottom over a dimmed backdrop; the backdrop, "Close" and Escape close it. */
export function BottomSheet({ title, subtitle, onClose, children, testId, className }: BottomSheetProps) {
  const { t } = useTranslation();
  useEscapeToClose(onClose);
  return (
    <div className="lm-sheet-layer">
      <div className="lm-sheet-backdrop" data-testid={testId ? `${testId}-backdrop` : undefined} onClick={onClose} />
      <div
        className={`lm-sheet${className ? ` ${className}` : ''}`}
        role="dialog"
        aria-modal="true"
        aria-label={title}
        data-testid={testId}
      >
        <header className="lm-sheet__head">
          <div>
            <h2 className="lm-sheet__title">{title}</h2>
            {subtitle !== undefined && <p className="lm-sheet__subtitle">{subtitle}</p>}
          </div>
          <button type="button" className="lm-icon-button" aria-label={t('local_models.close')} onClick={onClose}>
            <CloseIcon />
          </button>
        </header>
        <div className="lm-sheet__body">{children}</div>
      </div>
    </div>
  );
}
