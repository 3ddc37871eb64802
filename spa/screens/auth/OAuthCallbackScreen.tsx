import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Link, useLocation, useNavigate } from 'react-router-dom';
import { session } from '@/model/session/session';
import { completeOAuthCallback, type CallbackOutcome } from '@/model/session/session-google';
import { AuthCard, AuthMessage } from './AuthCard';
import { Spinner } from '@/ui';

/** Where the browser's Google sign-in returns to. */
export function OAuthCallbackScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { search } = useLocation();
  const [outcome, setOutcome] = useState<CallbackOutcome | null>(null);

  useEffect(() => {
    let current = true;
    void completeOAuthCallback(search, { refreshProfile: () => session.refreshProfile() }).then((result) => {
      if (!current) return;
      if (result.kind === 'done') navigate('/', { replace: true });
      else setOutcome(result);
    });
    return () => {
      current = false;
    };
  }, [search, navigate]);

  if (outcome === null) {
    return (
      <AuthCard title={t('auth.google.signing_in')} testId="oauth-callback-screen">
        <Spinner />
      </AuthCard>
    );
  }
  const detail =
    outcome.kind === 'missing-code'
      ? t('auth.google.missing_code')
      : outcome.kind === 'refused'
        ? t('auth.google.state_mismatch')
        : outcome.kind === 'failed'
          ? outcome.detail
          : '';
  return (
    <AuthCard title={t('auth.google.failed')} testId="oauth-callback-screen" footer={<Link to="/login">{t('auth.back_to_login')}</Link>}>
      <AuthMessage kind="error">
        <p>{detail || t('auth.google.auth_failed')}</p>
      </AuthMessage>
    </AuthCard>
  );
}
