import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { BackIcon, IconButton } from '../../ui';

/** The head of an assistants screen: an optional way back, the title, and the screen's actions. */
export function ScreenHeader({ title, onBack, actions, leading }: { title: ReactNode; onBack?: () => void; actions?: ReactNode; leading?: ReactNode }) {
  const { t } = useTranslation();
  return (
    <header className="as-header">
      {onBack && <IconButton label={t('common.back')} icon={<BackIcon />} onClick={onBack} testId="screen-back" />}
      {leading}
      <h1 className="as-header__title">{title}</h1>
      {actions && <div className="as-header__actions">{actions}</div>}
    </header>
  );
}
