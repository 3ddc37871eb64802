import { useRef, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { IconButton } from './Button';
import { CloseIcon } from './icons';
import { useModalLayer } from './layer';

export interface SheetProps {
  title: string;
  subtitle?: string | undefined;
  onClose: () => void;
  children: ReactNode;
  testId?: string | undefined;
  className?: string | undefined;
}

/** A panel rising from the bottom over a dimmed backdrop; the backdrop, "Close" and Escape close it. */
export function Sheet({ title, subtitle, onClose, children, testId, className }: SheetProps) {
  const { t } = useTranslation();
  const panel = useRef<HTMLDivElement>(null);
  useModalLayer(panel, onClose);
  return createPortal(
    <div className="ui-layer ui-layer--sheet">
      <div className="ui-backdrop" data-testid={testId ? `${testId}-backdrop` : undefined} onClick={onClose} />
      <div
        ref={panel}
        className={`ui-sheet${className ? ` ${className}` : ''}`}
        role="dialog"
        aria-modal="true"
        aria-label={title}
        tabIndex={-1}
        data-testid={testId}
      >
        <header className="ui-sheet__head">
          <div>
            <h2 className="ui-sheet__title">{title}</h2>
            {subtitle !== undefined && <p className="ui-sheet__subtitle">{subtitle}</p>}
          </div>
          <IconButton label={t('common.close')} icon={<CloseIcon />} onClick={onClose} />
        </header>
        <div className="ui-sheet__body">{children}</div>
      </div>
    </div>,
    document.body,
  );
}
