import { useId, useRef, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { Button } from './Button';
import { useModalLayer } from './layer';

/** Widths of the dialog layouts: a question, a creation form, the widest dialog. */
export type DialogWidth = 'narrow' | 'form' | 'wide';

/**
 * Where the dialog stacks: "dialog" over the screens and sheets; "top" also over notices (only the
 * title bar stays above it, so the window can still be moved).
 */
export type DialogLayer = 'dialog' | 'top';

export interface DialogProps {
  title: string;
  children?: ReactNode | undefined;
  /** The button row, at the end. */
  actions?: ReactNode | undefined;
  /** Escape and the backdrop call it; null while the dialog must not be left (a running step). */
  onClose: (() => void) | null;
  role?: 'dialog' | 'alertdialog' | undefined;
  width?: DialogWidth | undefined;
  layer?: DialogLayer | undefined;
  testId?: string | undefined;
  /** Extra data-* attributes of the panel, for tests and styles that key off a state. */
  data?: Record<`data-${string}`, string> | undefined;
}

/** A modal panel in the middle of the window over a dimmed backdrop. */
export function Dialog({ title, children, actions, onClose, role = 'dialog', width = 'narrow', layer = 'dialog', testId, data }: DialogProps) {
  const titleId = useId();
  const panel = useRef<HTMLDivElement>(null);
  useModalLayer(panel, onClose);
  return createPortal(
    <div className={`ui-layer ui-layer--centre ui-layer--${layer}`}>
      <div className="ui-backdrop" data-testid={testId ? `${testId}-backdrop` : undefined} onClick={onClose ?? undefined} />
      <div
        ref={panel}
        className={`ui-dialog ui-dialog--${width}`}
        role={role}
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        data-testid={testId}
        {...data}
      >
        <h2 id={titleId} className="ui-dialog__title">
          {title}
        </h2>
        {children}
        {actions && <div className="ui-dialog__actions">{actions}</div>}
      </div>
    </div>,
    document.body,
  );
}

export interface ConfirmDialogProps {
  title: string;
  text: string;
  confirmLabel: string;
  /** "Cancel" when not given. */
  cancelLabel?: string | undefined;
  destructive?: boolean | undefined;
  onCancel: () => void;
  onConfirm: () => void;
  testId?: string | undefined;
}

/** A question with a cancel and a confirm button. Focus starts on the harmless answer. */
export function ConfirmDialog({ title, text, confirmLabel, cancelLabel, destructive, onCancel, onConfirm, testId }: ConfirmDialogProps) {
  const { t } = useTranslation();
  return (
    <Dialog
      title={title}
      role="alertdialog"
      onClose={onCancel}
      testId={testId}
      actions={
        <>
          <Button variant="secondary" onClick={onCancel} data-autofocus testId={testId ? `${testId}-cancel` : undefined}>
            {cancelLabel ?? t('common.cancel')}
          </Button>
          <Button variant={destructive ? 'danger' : 'primary'} onClick={onConfirm} testId={testId ? `${testId}-confirm` : undefined}>
            {confirmLabel}
          </Button>
        </>
      }
    >
      <p className="ui-dialog__text">{text}</p>
    </Dialog>
  );
}
