import { useTranslation } from 'react-i18next';
import { isGoogleAuthEnabled } from '@/lib/config';
import { startGoogleSignIn } from '@/model/session/session-google';
import { Button } from '@/ui';

/** "Or continue with" and the Google control; nothing when the build has no Google client. */
export function GoogleSignIn() {
  const { t } = useTranslation();
  if (!isGoogleAuthEnabled) return null;
  return (
    <>
      <div className="auth__divider">{t('auth.login.or_continue_with')}</div>
      <Button variant="secondary" onClick={() => startGoogleSignIn()}>
        {t('auth.login.continue_with_google')}
      </Button>
    </>
  );
}
