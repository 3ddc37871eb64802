import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Link, useLocation } from 'react-router-dom';

/**
 * The narrow window: screens stacked full width, with the new-chat button floating above them
 * (except over an open chat, whose last message and composer sit where the button would).
 */
export function NarrowShell({ children }: { children: ReactNode }) {
  const { t } = useTranslation();
  const { pathname } = useLocation();
  return (
    <div className="shell-narrow" data-testid="shell-narrow">
      <main className="shell-narrow__screen">{children}</main>
      {pathname !== '/chat' && (
        <Link to="/chat-create" className="fab" aria-label={t('shell.new_chat')} title={t('shell.new_chat')}>
          +
        </Link>
      )}
    </div>
  );
}
