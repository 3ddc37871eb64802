export type SpinnerSize = 'sm' | 'md' | 'lg';

/**
 * A turning ring. Decorative by default; with `label` it is announced as a status (use the label
 * when nothing else on screen says that something is loading).
 */
export function Spinner({ size = 'md', label, className }: { size?: SpinnerSize | undefined; label?: string | undefined; className?: string | undefined }) {
  const classes = ['ui-spinner', `ui-spinner--${size}`, className].filter(Boolean).join(' ');
  if (label === undefined) return <span className={classes} aria-hidden="true" />;
  return <span className={classes} role="status" aria-label={label} />;
}
