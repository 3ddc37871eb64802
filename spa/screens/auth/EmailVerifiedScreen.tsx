import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';
import { AuthCard } from './AuthCard';
import { Button, buttonClass } from '@/ui';

/** Address of the mobile application's own landing page. */
export const MOBILE_APP_EMAIL_VERIFIED_URL = 'quorblemobile://email-verified';

export function EmailVerifiedScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  return (
    <AuthCard title={t('auth.email_verified.title')} testId="email-verified-screen">
      <p>{t('auth.email_verified.text')}</p>
      <Button onClick={() => navigate('/login')}>
        {t('auth.email_verified.go_to_login')}
      </Button>
      <a className={buttonClass({ variant: 'secondary' })} href={MOBILE_APP_EMAIL_VERIFIED_URL}>
        {t('auth.email_verified.open_in_app')}
      </a>
    </AuthCard>
  );
}
