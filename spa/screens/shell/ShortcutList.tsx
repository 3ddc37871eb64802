import { useTranslation } from 'react-i18next';
import { SHORTCUTS } from './shortcuts';

/** The keys the app answers, for the profile (and the help once it exists). */
export function ShortcutList() {
  const { t } = useTranslation();
  return (
    <section className="shortcuts" data-testid="shortcut-list">
      <h2 className="shortcuts__title">{t('shell.shortcuts')}</h2>
      <dl className="shortcuts__list">
        {SHORTCUTS.map((shortcut) => (
          <div key={shortcut.keys} className="shortcuts__row">
            <dt>
              <kbd>{shortcut.keys}</kbd>
            </dt>
            <dd>{t(shortcut.label)}</dd>
          </div>
        ))}
      </dl>
    </section>
  );
}
