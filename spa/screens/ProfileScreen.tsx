import { useTranslation } from 'react-i18next';
import { Link } from 'react-router-dom';
import { useSession } from '@/model/session/session';
import { SignOutButton } from './auth/SignOutButton';
import { PageHeader } from '@/screens/shell/PageHeader';
import { ProfilePreferences } from './ProfilePreferences';
import { LocalModelsProfileRow } from './local-models/LocalModelsProfileRow';
import { CheckForUpdatesRow } from './desktop/CheckForUpdatesRow';

/** The signed-in user and the entries to their account settings. */
export function ProfileScreen() {
  const { t } = useTranslation();
  const user = useSession((s) => s.user);
  const name = user ? user.nickname || [user.first_name, user.last_name].filter(Boolean).join(' ') || user.email : '';
  return (
    <section className="profile" data-testid="profile-screen">
      <PageHeader title={t('screens.profile')} />
      {user && (
        <p className="profile__user">
          <strong>{name}</strong>
          {name !== user.email && <span className="profile__email"> {user.email}</span>}
        </p>
      )}
      <ProfilePreferences />
      <nav className="profile__menu">
        <Link to="/profile/change-password">{t('auth.change_password.title')}</Link>
        <Link to="/profile/two-factor">{t('auth.two_factor.title')}</Link>
        <Link to="/profile/nickname">{t('auth.nickname.title')}</Link>
        <LocalModelsProfileRow />
        <Link to="/profile/debug-logs">{t('debug_logs.title')}</Link>
        <CheckForUpdatesRow />
      </nav>
      <SignOutButton />
    </section>
  );
}
