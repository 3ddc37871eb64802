export interface SelectOption {
  value: string;
  label: string;
}

/** A labelled native select; the placeholder stands for "nothing chosen yet". */
export function SelectField({
  label,
  value,
  options,
  onChange,
  placeholder,
  disabled,
  hint,
  testId,
}: {
  label: string;
  value: string;
  options: readonly SelectOption[];
  onChange: (value: string) => void;
  placeholder?: string | undefined;
  disabled?: boolean | undefined;
  hint?: string | undefined;
  testId?: string | undefined;
}) {
  return (
    <label className="ui-field as-select">
      <span className="ui-field__label">{label}</span>
      <select className="ui-field__input" value={value} onChange={(e) => onChange(e.target.value)} disabled={disabled} data-testid={testId}>
        {placeholder !== undefined && (
          <option value="" disabled>
            {placeholder}
          </option>
        )}
        {options.map((o) => (
          <option key={o.value} value={o.value}>
            {o.label}
          </option>
        ))}
      </select>
      {hint && <span className="ui-field__hint">{hint}</span>}
    </label>
  );
}
