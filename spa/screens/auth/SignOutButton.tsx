import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';
import { session } from '../../model/session';

/** "Sign out" for the profile screen: forgets the tokens and the user's records on this device. */
export function SignOutButton({ className = 'auth__button auth__button--secondary' }: { className?: string }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  return (
    <button
      type="button"
      className={className}
      onClick={() => {
        session.logout();
        navigate('/login', { replace: true });
      }}
    >
      {t('auth.account.sign_out')}
    </button>
  );
}
