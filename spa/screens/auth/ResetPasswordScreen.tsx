import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { Link, useSearchParams } from 'react-router-dom';
import { resetPassword } from '@/api/auth';
import { messageOf } from '@/api/auth-errors';
import { AuthCard, AuthMessage } from './AuthCard';
import { Button, TextField } from '@/ui';

export function ResetPasswordScreen() {
  const { t } = useTranslation();
  // URLSearchParams has already decoded the values once.
  const [params] = useSearchParams();
  const token = params.get('token') ?? '';
  const email = params.get('email') ?? '';
  const [password, setPassword] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [sending, setSending] = useState(false);
  const [done, setDone] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);

  const mismatch = password !== '' && confirmation !== '' && password !== confirmation;
  const enabled = !sending && password !== '' && confirmation !== '' && !mismatch;
  const invalidLink = t('auth.reset_password.invalid_link');

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!enabled) return;
    setSending(true);
    setFailure(null);
    try {
      await resetPassword({ email, token, password, password_confirmation: confirmation });
      setDone(true);
    } catch (error) {
      setFailure(messageOf(error, invalidLink));
    } finally {
      setSending(false);
    }
  };

  const body = (() => {
    if (!token || !email) {
      return (
        <AuthMessage kind="error">
          <p>{invalidLink}</p>
          <Link to="/forgot-password">{t('auth.login.forgot_password')}</Link>
        </AuthMessage>
      );
    }
    if (done) {
      return (
        <AuthMessage kind="success">
          <p>{t('auth.reset_password.done')}</p>
        </AuthMessage>
      );
    }
    return (
      <form className="auth__form" onSubmit={submit} noValidate>
        <TextField label={t('auth.reset_password.new_password')} type="password" autoComplete="new-password" value={password} onChange={setPassword} autoFocus />
        <TextField
          label={t('auth.reset_password.confirmation')}
          type="password"
          autoComplete="new-password"
          value={confirmation}
          onChange={setConfirmation}
          error={mismatch ? t('auth.reset_password.passwords_do_not_match') : null}
        />
        {failure && (
          <AuthMessage kind="error">
            <p>{failure}</p>
          </AuthMessage>
        )}
        <Button type="submit" disabled={!enabled}>
          {t('auth.reset_password.submit')}
        </Button>
      </form>
    );
  })();

  return (
    <AuthCard title={t('auth.reset_password.title')} testId="reset-password-screen" footer={<Link to="/login">{t('auth.back_to_login')}</Link>}>
      {body}
    </AuthCard>
  );
}
