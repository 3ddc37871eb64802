import { useTranslation } from 'react-i18next';
import { CloseIcon, IconButton } from '@/ui';

/** A search box: the label is its placeholder and accessible name; a clear button once it has text. */
export function SearchField({ value, onChange, label }: { value: string; onChange: (value: string) => void; label: string }) {
  const { t } = useTranslation();
  return (
    <div className="as-search">
      <input
        type="search"
        className="as-search__input"
        value={value}
        placeholder={label}
        aria-label={label}
        onChange={(event) => onChange(event.target.value)}
      />
      {value !== '' && <IconButton size="sm" label={t('common.close')} icon={<CloseIcon size={16} />} onClick={() => onChange('')} />}
    </div>
  );
}
