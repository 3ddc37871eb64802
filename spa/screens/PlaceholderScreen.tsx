import { useTranslation } from 'react-i18next';
import type { ScreenTitleKey } from './shell/navigation';

/** A screen that is not built yet: its title and a plain notice, nothing else. */
export function PlaceholderScreen({ title, name }: { title?: ScreenTitleKey | 'system.modal'; name?: string }) {
  const { t } = useTranslation();
  const heading = title ? t(title) : (name ?? '');
  return (
    <section className="placeholder" data-testid="placeholder-screen">
      <h1>{heading}</h1>
      <p className="placeholder__notice">{t('shell.screen_not_available')}</p>
    </section>
  );
}
