import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';
import { session } from '@/model/session/session';
import { Button } from '@/ui';

/** "Sign out" for the profile screen: forgets the tokens and the user's records on this device. */
export function SignOutButton() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  return (
    <Button
      variant="secondary"
      onClick={() => {
        session.logout();
        navigate('/login', { replace: true });
      }}
    >
      {t('common.sign_out')}
    </Button>
  );
}
