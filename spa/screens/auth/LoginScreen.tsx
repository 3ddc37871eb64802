import { useEffect, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { Link, Navigate, useNavigate, useSearchParams } from 'react-router-dom';
import { checkTwoFactorRequired } from '@/api/auth';
import { session, useSession } from '@/model/session/session';
import { AuthCard, AuthMessage } from './AuthCard';
import { GoogleSignIn } from './GoogleSignIn';
import { canSubmitLogin, cleanTotpCode, isUnverifiedEmailError, signedInTarget, verifyEmailPath } from './form-rules';
import { Button, TextField } from '@/ui';

export function LoginScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const target = signedInTarget(params.get('redirect'));
  const error = useSession((s) => s.error);
  const signedIn = useSession((s) => s.isInitialized && s.user !== null);
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [code, setCode] = useState('');
  const [codeMode, setCodeMode] = useState(false);
  const [submitting, setSubmitting] = useState(false);

  // A failure left over from another visit of the form or from registration does not belong here.
  useEffect(() => session.clearError(), []);

  const enabled = canSubmitLogin({ busy: submitting, email, password, codeMode, code });

  if (signedIn && !submitting) return <Navigate to={target} replace />;

  const changeEmail = (value: string) => {
    setEmail(value);
    if (codeMode) {
      setCodeMode(false);
      setCode('');
    }
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!enabled) return;
    session.clearError();
    setSubmitting(true);
    const trimmed = email.trim();
    try {
      await session.login(trimmed, password, codeMode ? code.trim() : undefined);
      navigate(target, { replace: true });
      return;
    } catch {
      if (!codeMode && (await checkTwoFactorRequired(trimmed))) {
        setCodeMode(true);
        session.clearError();
      }
    } finally {
      setSubmitting(false);
    }
  };

  // While a sign-in (and the two-factor check after it) runs, the previous failure is not shown.
  const shownError = submitting || !error ? null : error;

  return (
    <AuthCard
      title={t('auth.login.title')}
      subtitle={t('auth.login.subtitle')}
      testId="login-screen"
      footer={
        <>
          {t('auth.login.no_account')} <Link to="/register">{t('auth.login.register')}</Link>
        </>
      }
    >
      <form className="auth__form" onSubmit={submit} noValidate>
        <TextField label={t('auth.email')} type="email" autoComplete="username" value={email} onChange={changeEmail} autoFocus />
        <TextField label={t('auth.password')} type="password" autoComplete="current-password" value={password} onChange={setPassword} />
        {codeMode && (
          <TextField
            label={t('auth.login.code')}
            inputMode="numeric"
            autoComplete="one-time-code"
            value={code}
            onChange={(value) => setCode(cleanTotpCode(value))}
            hint={t('auth.login.code_hint')}
            autoFocus
          />
        )}
        {shownError !== null && (
          <AuthMessage kind="error">
            {isUnverifiedEmailError(shownError) ? (
              <>
                <p>{t('auth.login.verify_prompt')}</p>
                <Link to={verifyEmailPath(email)}>{t('auth.login.verify_link')}</Link>
              </>
            ) : (
              <p>{shownError}</p>
            )}
          </AuthMessage>
        )}
        <Button type="submit" disabled={!enabled}>
          {submitting ? t('auth.login.signing_in') : t('auth.login.submit')}
        </Button>
        <div className="auth__links">
          <Link to="/forgot-password">{t('auth.login.forgot_password')}</Link>
        </div>
      </form>
      <GoogleSignIn />
    </AuthCard>
  );
}
