import { useTranslation } from 'react-i18next';
import { EmptyState, PageHeader } from '../ui';
import type { ScreenTitleKey } from './shell/navigation';

/** A screen that is not built yet: its title, the way back, and a notice saying so. */
export function PlaceholderScreen({ title }: { title: ScreenTitleKey | 'system.modal' }) {
  const { t } = useTranslation();
  return (
    <section className="placeholder" data-testid="placeholder-screen">
      <PageHeader title={t(title)} />
      <EmptyState title={t('shell.screen_not_available')} testId="not-available" />
    </section>
  );
}
