import { useTranslation } from 'react-i18next';
import { Outlet } from 'react-router-dom';
import { useSession } from '@/model/session/session';
import { LoadingView } from './shell/LoadingView';

/** Frame of the tabbed lists: they wait for the session together. */
export function TabsLayout() {
  const { t } = useTranslation();
  const busy = useSession((s) => !s.isInitialized || s.isLoading);
  if (busy) return <LoadingView label={t('auth.session_loading')} />;
  return <Outlet />;
}
