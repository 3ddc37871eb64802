import { useEffect, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { checkUsername, updateProfile, type UsernameCheck } from '@/api/profile';
import { messageOf } from '@/api/auth-errors';
import { toast } from '@/lib/toast';
import { session, useSession } from '@/model/session/session';
import { AuthMessage } from './AuthCard';
import './auth.css';
import { Button, TextField } from '@/ui';
import { PageHeader } from '@/screens/shell/PageHeader';

export const NICKNAME_CHECK_DELAY_MS = 300;
export const NICKNAME_MIN_CHECK_LENGTH = 3;

type Check = { state: 'idle' } | { state: 'checking' } | ({ state: 'done' } & UsernameCheck);

export function NicknameScreen() {
  const { t } = useTranslation();
  const currentNickname = useSession((s) => s.user?.nickname ?? '');
  const [nickname, setNickname] = useState(currentNickname);
  const [check, setCheck] = useState<Check>({ state: 'idle' });
  const [saving, setSaving] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);

  // The profile may arrive after the screen opened.
  useEffect(() => setNickname((n) => n || currentNickname), [currentNickname]);

  const proposed = nickname.trim();
  useEffect(() => {
    if (proposed === currentNickname || proposed.length < NICKNAME_MIN_CHECK_LENGTH) {
      setCheck({ state: 'idle' });
      return;
    }
    // Each keystroke cancels the previous check, whether it is still waiting or already sent.
    const abort = new AbortController();
    const timer = setTimeout(() => {
      setCheck({ state: 'checking' });
      checkUsername(proposed, abort.signal).then(
        (result) => setCheck({ state: 'done', ...result }),
        () => {
          if (!abort.signal.aborted) setCheck({ state: 'idle' });
        },
      );
    }, NICKNAME_CHECK_DELAY_MS);
    return () => {
      clearTimeout(timer);
      abort.abort();
    };
  }, [proposed, currentNickname]);

  const status = (() => {
    if (check.state === 'checking') return { text: t('auth.nickname.checking'), error: false };
    if (check.state !== 'done') return null;
    if (check.cooldownDaysRemaining > 0) return { text: t('auth.nickname.cooldown', { days: check.cooldownDaysRemaining }), error: true };
    return check.available ? { text: t('auth.nickname.available'), error: false } : { text: t('auth.nickname.taken'), error: true };
  })();

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (saving) return;
    if (proposed === '') {
      setProblem(t('auth.nickname.empty'));
      return;
    }
    setProblem(null);
    setSaving(true);
    try {
      session.replaceUser(await updateProfile({ nickname: proposed }));
      toast.success(t('auth.nickname.saved'));
      setCheck({ state: 'idle' });
    } catch (error) {
      setProblem(messageOf(error, t('auth.something_went_wrong')));
    } finally {
      setSaving(false);
    }
  };

  return (
    <section className="account" data-testid="nickname-screen">
      <PageHeader title={t('auth.nickname.title')} />
      <form className="auth__form" onSubmit={submit} noValidate>
        <TextField
          label={t('auth.nickname.label')}
          autoComplete="username"
          value={nickname}
          onChange={setNickname}
          error={status?.error ? status.text : null}
          hint={status && !status.error ? status.text : t('auth.nickname.hint')}
          autoFocus
        />
        {problem && (
          <AuthMessage kind="error">
            <p>{problem}</p>
          </AuthMessage>
        )}
        <Button type="submit" disabled={saving}>
          {t('auth.nickname.save')}
        </Button>
      </form>
    </section>
  );
}
