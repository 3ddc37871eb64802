import type { ReactNode } from 'react';

/** What a list or screen shows when it has nothing: an icon, a title, a line of text, an action. */
export function EmptyState({ icon, title, text, action, testId }: {
  icon?: ReactNode | undefined;
  title: string;
  text?: ReactNode | undefined;
  action?: ReactNode | undefined;
  testId?: string | undefined;
}) {
  return (
    <div className="ui-empty" data-testid={testId}>
      {icon && <div className="ui-empty__icon">{icon}</div>}
      <h2 className="ui-empty__title">{title}</h2>
      {text !== undefined && <p className="ui-empty__text">{text}</p>}
      {action}
    </div>
  );
}
