import { useTranslation } from 'react-i18next';
import { Navigate } from 'react-router-dom';
import { useSession } from '@/model/session/session';
import { HOME_PATH } from '@/router/route-files';
import { LoadingView } from './shell/LoadingView';

/** The start address "/": waits for the session, then sends the user to sign in or home. */
export function StartScreen() {
  const { t } = useTranslation();
  const ready = useSession((s) => s.isInitialized && !s.isLoading);
  const signedIn = useSession((s) => s.user !== null);
  if (!ready) return <LoadingView label={t('auth.session_loading')} />;
  return <Navigate replace to={signedIn ? HOME_PATH : '/login'} />;
}
