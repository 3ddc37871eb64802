import { useEffect, useId, useRef, type ReactNode } from 'react';

/**
 * A creation or edit form drawn over a dimmed window, looking like a dialog. It is a page of its
 * own, not a modal layer, so the sheets and questions it opens stack above it as over any screen.
 */
export function OverlayPage({ title, children, actions, testId }: { title: string; children: ReactNode; actions?: ReactNode; testId?: string }) {
  const titleId = useId();
  const panel = useRef<HTMLElement>(null);
  useEffect(() => {
    panel.current?.querySelector<HTMLElement>('input, select, textarea, button')?.focus();
  }, []);
  return (
    <div className="as-overlay">
      <section ref={panel} className="ui-dialog ui-dialog--form as-overlay__panel" aria-labelledby={titleId} data-testid={testId}>
        <h1 id={titleId} className="ui-dialog__title">
          {title}
        </h1>
        {children}
        {actions && <div className="ui-dialog__actions">{actions}</div>}
      </section>
    </div>
  );
}
