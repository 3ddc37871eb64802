import { useTranslation } from 'react-i18next';
import { NavLink, Outlet } from 'react-router-dom';
import { useSession } from '../model/session';
import { WEB_DESKTOP_SHELL_BREAKPOINT } from '../lib/web-shell-panels';
import { useWindowWidth } from '../lib/window-width';
import { HOME_PATH } from '../router/route-files';
import { LoadingView } from './shell/LoadingView';
import type { ScreenTitleKey } from './shell/navigation';

const TABS: ReadonlyArray<{ to: string; title: ScreenTitleKey }> = [
  { to: HOME_PATH, title: 'screens.chats' },
  { to: '/assistants', title: 'screens.assistants' },
  { to: '/folders', title: 'screens.folders' },
  { to: '/files', title: 'screens.files' },
  { to: '/contacts', title: 'screens.contacts' },
];

/** Frame of the tabbed lists; on a narrow window it carries the tab bar at the bottom. */
export function TabsLayout() {
  const { t } = useTranslation();
  const busy = useSession((s) => !s.isInitialized || s.isLoading);
  const narrow = useWindowWidth() < WEB_DESKTOP_SHELL_BREAKPOINT;
  if (busy) return <LoadingView label={t('auth.session_loading')} />;
  return (
    <>
      <Outlet />
      {narrow && (
        <nav className="tab-bar" aria-label={t('shell.navigation')}>
          {TABS.map((tab) => (
            <NavLink key={tab.to} to={tab.to} className="tab-bar__tab">
              {t(tab.title)}
            </NavLink>
          ))}
        </nav>
      )}
    </>
  );
}
