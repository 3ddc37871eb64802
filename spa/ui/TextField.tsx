import { useId, useState, type InputHTMLAttributes } from 'react';
import { useTranslation } from 'react-i18next';
import { EyeIcon } from './icons';

type InputProps = Omit<InputHTMLAttributes<HTMLInputElement>, 'onChange' | 'value' | 'id'>;

export type TextFieldProps = InputProps & {
  label: string;
  value: string;
  onChange: (value: string) => void;
  error?: string | null | undefined;
  hint?: string | null | undefined;
  testId?: string | undefined;
};

/** A labelled input with an optional hint or error under it; password inputs get a show/hide toggle. */
export function TextField({ label, value, onChange, error, hint, type = 'text', testId, ...input }: TextFieldProps) {
  const { t } = useTranslation();
  const id = useId();
  const [revealed, setRevealed] = useState(false);
  const isPassword = type === 'password';
  const note = error || hint;
  return (
    <div className="ui-field" data-testid={testId}>
      <label className="ui-field__label" htmlFor={id}>
        {label}
      </label>
      <div className="ui-field__row">
        <input
          {...input}
          id={id}
          className="ui-field__input"
          type={isPassword && revealed ? 'text' : type}
          value={value}
          onChange={(event) => onChange(event.target.value)}
          aria-invalid={error ? true : undefined}
          aria-describedby={note ? `${id}-note` : undefined}
        />
        {isPassword && (
          <button
            type="button"
            className="ui-field__toggle"
            onClick={() => setRevealed((r) => !r)}
            aria-label={revealed ? t('common.hide_password') : t('common.show_password')}
            aria-pressed={revealed}
          >
            <EyeIcon crossed={revealed} />
          </button>
        )}
      </div>
      {note && (
        <p id={`${id}-note`} className={error ? 'ui-field__error' : 'ui-field__hint'}>
          {note}
        </p>
      )}
    </div>
  );
}
