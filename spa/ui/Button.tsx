import { forwardRef, type ButtonHTMLAttributes, type ReactNode } from 'react';

export type ButtonVariant = 'primary' | 'secondary' | 'danger' | 'ghost';
export type ButtonSize = 'md' | 'sm';

export interface ButtonLook {
  variant?: ButtonVariant | undefined;
  size?: ButtonSize | undefined;
  /** Fills the width of its container. */
  wide?: boolean | undefined;
}

/** The class list of a button's look, for links and labels that must look like one. */
export function buttonClass({ variant = 'primary', size = 'md', wide = false }: ButtonLook = {}, extra?: string): string {
  return ['ui-button', `ui-button--${variant}`, size === 'sm' && 'ui-button--sm', wide && 'ui-button--wide', extra]
    .filter(Boolean)
    .join(' ');
}

export type ButtonProps = ButtonHTMLAttributes<HTMLButtonElement> & ButtonLook & { testId?: string | undefined };

/** A text button. `type` defaults to "button" so a button inside a form never submits by accident. */
export const Button = forwardRef<HTMLButtonElement, ButtonProps>(function Button(
  { variant, size, wide, className, type = 'button', testId, ...rest },
  ref,
) {
  return <button ref={ref} type={type} className={buttonClass({ variant, size, wide }, className)} data-testid={testId} {...rest} />;
});

export type IconButtonVariant = 'plain' | 'filled' | 'danger' | 'outline';

export type IconButtonProps = Omit<ButtonHTMLAttributes<HTMLButtonElement>, 'children'> & {
  /** The accessible name; also the tooltip. An icon has no text of its own. */
  label: string;
  icon: ReactNode;
  variant?: IconButtonVariant | undefined;
  size?: 'md' | 'sm' | undefined;
  testId?: string | undefined;
};

/** The class list of an icon button's look, for a link that must look like one (a back arrow). */
export function iconButtonClass(variant: IconButtonVariant = 'plain', size: 'md' | 'sm' = 'md', extra?: string): string {
  return ['ui-icon-button', `ui-icon-button--${variant}`, size === 'sm' && 'ui-icon-button--sm', extra].filter(Boolean).join(' ');
}

/** A round button showing only an icon. */
export const IconButton = forwardRef<HTMLButtonElement, IconButtonProps>(function IconButton(
  { label, icon, variant = 'plain', size = 'md', className, type = 'button', testId, title, ...rest },
  ref,
) {
  const classes = iconButtonClass(variant, size, className);
  return (
    <button ref={ref} type={type} className={classes} aria-label={label} title={title ?? label} data-testid={testId} {...rest}>
      {icon}
    </button>
  );
});
