import { useEffect, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { Link, useNavigate } from 'react-router-dom';
import { session, useSession } from '@/model/session/session';
import { AuthCard, AuthMessage } from './AuthCard';
import { canSubmitRegistration, verifyEmailPath } from './form-rules';
import { Button, TextField } from '@/ui';

export function RegisterScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const error = useSession((s) => s.error);
  const [fields, setFields] = useState({ email: '', firstName: '', lastName: '', password: '', confirmation: '' });
  const [submitting, setSubmitting] = useState(false);
  const set = (name: keyof typeof fields) => (value: string) => setFields((f) => ({ ...f, [name]: value }));

  // A failure from the sign-in screen does not belong here.
  useEffect(() => session.clearError(), []);

  const enabled = !submitting && canSubmitRegistration(fields);
  const mismatch = fields.confirmation !== '' && fields.password !== fields.confirmation;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!enabled) return;
    setSubmitting(true);
    const ok = await session.register(fields.email, fields.password, fields.firstName, fields.lastName, fields.confirmation);
    setSubmitting(false);
    if (ok) navigate(verifyEmailPath(fields.email));
  };

  return (
    <AuthCard
      title={t('auth.register.title')}
      testId="register-screen"
      footer={
        <>
          {t('auth.register.have_account')} <Link to="/login">{t('auth.register.sign_in')}</Link>
        </>
      }
    >
      <form className="auth__form" onSubmit={submit} noValidate>
        <TextField label={t('auth.email')} type="email" autoComplete="email" value={fields.email} onChange={set('email')} autoFocus />
        <div className="auth__row">
          <TextField label={t('auth.register.first_name')} autoComplete="given-name" value={fields.firstName} onChange={set('firstName')} />
          <TextField label={t('auth.register.last_name')} autoComplete="family-name" value={fields.lastName} onChange={set('lastName')} />
        </div>
        <TextField label={t('auth.password')} type="password" autoComplete="new-password" value={fields.password} onChange={set('password')} />
        <TextField
          label={t('auth.register.password_confirmation')}
          type="password"
          autoComplete="new-password"
          value={fields.confirmation}
          onChange={set('confirmation')}
          error={mismatch ? t('auth.register.passwords_do_not_match') : null}
        />
        {error && !submitting && (
          <AuthMessage kind="error">
            <p>{error}</p>
          </AuthMessage>
        )}
        <Button type="submit" disabled={!enabled}>
          {t('auth.register.submit')}
        </Button>
      </form>
    </AuthCard>
  );
}
