import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useWayBack } from '@/router/use-way-back';
import { BackIcon, IconButton } from '@/ui';

/**
 * The header of a page with its way back. It belongs to the screens, not to the UI kit, because
 * the way back is the router's.
 */
export interface PageHeaderProps {
  title: ReactNode;
  /** The screen's own actions, at the end of the row. */
  actions?: ReactNode;
  /** Drawn between the way back and the title (an avatar). */
  leading?: ReactNode;
  /** Under the title, smaller (a chat's members). */
  subtitle?: ReactNode;
  /** Replaces the usual way back, for a screen that must ask before it is left. */
  onBack?: (() => void) | undefined;
  className?: string | undefined;
}

/**
 * The head of a screen: the way back, the title and the screen's actions. The way back is the
 * previous page of the app, or the screen's parent when it was opened first; screens that the
 * navigation lists have none, being one click away already.
 */
export function PageHeader({ title, actions, leading, subtitle, onBack, className }: PageHeaderProps) {
  const { t } = useTranslation();
  const { goBack, topLevel } = useWayBack();
  const back = onBack ?? (topLevel ? null : goBack);
  return (
    <header className={['ui-page-header', className].filter(Boolean).join(' ')} data-testid="page-header">
      {back && <IconButton label={t('common.back')} icon={<BackIcon />} onClick={back} testId="page-back" />}
      {leading}
      <div className="ui-page-header__heading">
        <h1 className="ui-page-header__title">{title}</h1>
        {subtitle !== undefined && <p className="ui-page-header__subtitle">{subtitle}</p>}
      </div>
      {actions && <div className="ui-page-header__actions">{actions}</div>}
    </header>
  );
}
