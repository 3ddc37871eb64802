import { useTranslation } from 'react-i18next';
import { useStore } from 'zustand';
import { toast, toastStore } from '../../lib/toast';

/** The visible notices, newest last. Errors and warnings are announced assertively. */
export function ToastViewport() {
  const { t } = useTranslation();
  const visible = useStore(toastStore, (s) => s.visible);
  return (
    <section className="toasts" aria-label={t('shell.notices')}>
      {visible.map((item) => (
        <div
          key={item.id}
          className={`toast toast--${item.kind}`}
          role={item.kind === 'error' || item.kind === 'warning' ? 'alert' : 'status'}
        >
          <div className="toast__text">
            <p className="toast__title">{item.message}</p>
            {item.description !== undefined && <p className="toast__description">{item.description}</p>}
          </div>
          <button type="button" className="toast__close" aria-label={t('shell.dismiss')} onClick={() => toast.dismiss(item.id)}>
            ×
          </button>
        </div>
      ))}
    </section>
  );
}
