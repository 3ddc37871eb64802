import { useEffect, useRef } from 'react';

export interface ConfirmDialogProps {
  title: string;
  text: string;
  cancelLabel: string;
  confirmLabel: string;
  destructive?: boolean;
  onCancel: () => void;
  onConfirm: () => void;
  testId?: string;
}

/** A small modal question with a cancel and a confirm button; Escape and the backdrop cancel. */
export function ConfirmDialog(props: ConfirmDialogProps) {
  const { title, text, cancelLabel, confirmLabel, destructive, onCancel, onConfirm, testId } = props;
  const cancelRef = useRef<HTMLButtonElement>(null);
  const latestCancel = useRef(onCancel);
  latestCancel.current = onCancel;

  useEffect(() => {
    // Focus starts on the harmless answer.
    cancelRef.current?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      // Only the question closes, not a sheet below it.
      event.stopImmediatePropagation();
      latestCancel.current();
    };
    document.addEventListener('keydown', onKey, true);
    return () => document.removeEventListener('keydown', onKey, true);
  }, []);

  return (
    <div className="lm-sheet-layer lm-sheet-layer--centre">
      <div className="lm-sheet-backdrop" onClick={onCancel} />
      <div className="lm-confirm" role="alertdialog" aria-modal="true" aria-label={title} data-testid={testId}>
        <h2 className="lm-confirm__title">{title}</h2>
        <p className="lm-confirm__text">{text}</p>
        <div className="lm-confirm__buttons">
          <button ref={cancelRef} type="button" className="lm-button lm-button--outline" onClick={onCancel} data-testid={testId ? `${testId}-cancel` : undefined}>
            {cancelLabel}
          </button>
          <button
            type="button"
            className={`lm-button${destructive ? ' lm-button--danger' : ''}`}
            onClick={onConfirm}
            data-testid={testId ? `${testId}-confirm` : undefined}
          >
            {confirmLabel}
          </button>
        </div>
      </div>
    </div>
  );
}
