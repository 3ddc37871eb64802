import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { Link } from 'react-router-dom';
import { forgotPassword } from '@/api/auth';
import { AuthRequestError } from '@/api/auth-errors';
import { AuthCard, AuthMessage } from './AuthCard';
import { Button, TextField } from '@/ui';

type Outcome = { kind: 'sent' } | { kind: 'throttled'; seconds: number | null } | { kind: 'failed' };

export function ForgotPasswordScreen() {
  const { t } = useTranslation();
  const [email, setEmail] = useState('');
  const [sending, setSending] = useState(false);
  const [outcome, setOutcome] = useState<Outcome | null>(null);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (sending || email.trim() === '') return;
    setSending(true);
    setOutcome(null);
    try {
      await forgotPassword(email.trim());
      setOutcome({ kind: 'sent' });
    } catch (error) {
      const throttled = error instanceof AuthRequestError && error.status === 429;
      setOutcome(throttled ? { kind: 'throttled', seconds: error.retryAfter } : { kind: 'failed' });
    } finally {
      setSending(false);
    }
  };

  return (
    <AuthCard title={t('auth.forgot_password.title')} testId="forgot-password-screen" footer={<Link to="/login">{t('auth.back_to_login')}</Link>}>
      {outcome?.kind === 'sent' ? (
        <AuthMessage kind="success">
          <p>{t('auth.forgot_password.sent')}</p>
        </AuthMessage>
      ) : (
        <form className="auth__form" onSubmit={submit} noValidate>
          <p className="auth__subtitle">{t('auth.forgot_password.text')}</p>
          <TextField label={t('auth.email')} type="email" autoComplete="email" value={email} onChange={setEmail} autoFocus />
          {outcome?.kind === 'throttled' && (
            <AuthMessage kind="error">
              <p>
                {outcome.seconds !== null
                  ? t('auth.forgot_password.too_many_wait', { seconds: outcome.seconds })
                  : t('auth.forgot_password.too_many')}
              </p>
            </AuthMessage>
          )}
          {outcome?.kind === 'failed' && (
            <AuthMessage kind="error">
              <p>{t('auth.something_went_wrong')}</p>
            </AuthMessage>
          )}
          <Button type="submit" disabled={sending || email.trim() === ''}>
            {t('auth.forgot_password.submit')}
          </Button>
        </form>
      )}
    </AuthCard>
  );
}
