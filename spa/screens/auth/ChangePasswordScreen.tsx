import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate } from 'react-router-dom';
import { changePassword } from '@/api/profile';
import { messageOf } from '@/api/auth-errors';
import { toast } from '@/lib/toast';
import { AuthMessage } from './AuthCard';
import { changePasswordProblem, MIN_PASSWORD_LENGTH } from './form-rules';
import './auth.css';
import { Button, TextField } from '@/ui';
import { PageHeader } from '@/screens/shell/PageHeader';

export function ChangePasswordScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  // Opened from within the client it closes back to where it came from; opened directly, to the profile.
  const openedDirectly = useLocation().key === 'default';
  const [current, setCurrent] = useState('');
  const [next, setNext] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [saving, setSaving] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (saving) return;
    const rule = changePasswordProblem(current, next, confirmation);
    if (rule) {
      setProblem(rule === 'too_short' ? t('auth.change_password.too_short', { min: MIN_PASSWORD_LENGTH }) : t(`auth.change_password.${rule}`));
      return;
    }
    setProblem(null);
    setSaving(true);
    try {
      await changePassword(current, next, confirmation);
      toast.success(t('auth.change_password.done'));
      if (openedDirectly) navigate('/profile', { replace: true });
      else navigate(-1);
    } catch (error) {
      setProblem(messageOf(error, t('auth.change_password.failed')));
      setSaving(false);
    }
  };

  return (
    <section className="account" data-testid="change-password-screen">
      <PageHeader title={t('auth.change_password.title')} />
      <form className="auth__form" onSubmit={submit} noValidate>
        <TextField label={t('auth.change_password.current')} type="password" autoComplete="current-password" value={current} onChange={setCurrent} autoFocus />
        <TextField label={t('auth.change_password.new')} type="password" autoComplete="new-password" value={next} onChange={setNext} />
        <TextField label={t('auth.change_password.confirmation')} type="password" autoComplete="new-password" value={confirmation} onChange={setConfirmation} />
        {problem && (
          <AuthMessage kind="error">
            <p>{problem}</p>
          </AuthMessage>
        )}
        <Button type="submit" disabled={saving}>
          {t('auth.change_password.submit')}
        </Button>
      </form>
    </section>
  );
}
