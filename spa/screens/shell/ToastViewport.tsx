import { useTranslation } from 'react-i18next';
import { useStore } from 'zustand';
import { toast, toastStore } from '@/lib/toast';
import { CloseIcon, IconButton } from '@/ui';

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
          <IconButton size="sm" className="toast__close" label={t('shell.dismiss')} icon={<CloseIcon size={16} />} onClick={() => toast.dismiss(item.id)} />
        </div>
      ))}
    </section>
  );
}
