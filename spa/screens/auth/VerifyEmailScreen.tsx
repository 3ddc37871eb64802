import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Link, useSearchParams } from 'react-router-dom';
import { session, type ResendResult } from '@/model/session/session';
import { AuthCard, AuthMessage } from './AuthCard';
import { Button } from '@/ui';

export function VerifyEmailScreen() {
  const { t } = useTranslation();
  const [params] = useSearchParams();
  const email = (params.get('email') ?? '').trim();
  const [sending, setSending] = useState(false);
  const [result, setResult] = useState<ResendResult | null>(null);

  const resend = async () => {
    setSending(true);
    setResult(null);
    setResult(await session.resendVerification(email));
    setSending(false);
  };

  return (
    <AuthCard
      title={t('auth.verify_email.title')}
      testId="verify-email-screen"
      footer={<Link to="/login">{t('auth.back_to_login')}</Link>}
    >
      <p>{t('auth.verify_email.text', { email: email || t('auth.verify_email.your_email') })}</p>
      {result?.ok === true && (
        <AuthMessage kind="success">
          <p>{t('auth.verify_email.sent')}</p>
        </AuthMessage>
      )}
      {result?.ok === false && (
        <AuthMessage kind="error">
          <p>{result.message || t('auth.verify_email.failed')}</p>
        </AuthMessage>
      )}
      {email !== '' && (
        <Button variant="secondary" onClick={resend} disabled={sending}>
          {t('auth.verify_email.resend')}
        </Button>
      )}
    </AuthCard>
  );
}
