import { useTranslation } from 'react-i18next';
import { Link } from 'react-router-dom';
import { isLocalLlmSupported } from '@/model/local-ai/catalog';
import { ProcessorIcon } from '@/ui/icons/local-ai';
import './profile-row.css';

/** The profile menu's way to the local models; only where they can run. */
export function LocalModelsProfileRow() {
  const { t } = useTranslation();
  if (!isLocalLlmSupported()) return null;
  return (
    <Link to="/profile/local-models" className="profile__row" data-testid="profile-local-models">
      <ProcessorIcon />
      <span className="profile__row-text">
        <span>{t('local_models.menu_title')}</span>
        <small>{t('local_models.menu_subtitle')}</small>
      </span>
    </Link>
  );
}
