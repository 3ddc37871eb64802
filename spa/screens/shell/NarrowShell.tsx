import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Link } from 'react-router-dom';

/** The narrow window: screens stacked full width, with the new-chat button floating above them. */
export function NarrowShell({ children }: { children: ReactNode }) {
  const { t } = useTranslation();
  return (
    <div className="shell-narrow" data-testid="shell-narrow">
      <main className="shell-narrow__screen">{children}</main>
      <Link to="/chat-create" className="fab" aria-label={t('shell.new_chat')} title={t('shell.new_chat')}>
        +
      </Link>
    </div>
  );
}
