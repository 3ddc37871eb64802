import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Link, useLocation } from 'react-router-dom';
import { isTopLevel } from '@/router/way-back';
import { TabBar } from './TabBar';

/**
 * The narrow window: screens stacked full width. The lists the wide sidebar offers carry the tab
 * bar; the screens opened from them have their header's way back instead. The new-chat button
 * floats above, except over an open chat, whose last message and composer sit where it would.
 */
export function NarrowShell({ children }: { children: ReactNode }) {
  const { t } = useTranslation();
  const { pathname } = useLocation();
  const tabs = isTopLevel(pathname);
  return (
    <div className={`shell-narrow${tabs ? ' shell-narrow--tabs' : ''}`} data-testid="shell-narrow">
      <main className="shell-narrow__screen">{children}</main>
      {pathname !== '/chat' && (
        <Link to="/chat-create" className="fab" aria-label={t('shell.new_chat')} title={t('shell.new_chat')}>
          +
        </Link>
      )}
      {tabs && <TabBar />}
    </div>
  );
}
