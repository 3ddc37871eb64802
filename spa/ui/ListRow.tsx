import type { ReactNode } from 'react';
import { Link } from 'react-router-dom';

export interface ListRowProps {
  title: ReactNode;
  subtitle?: ReactNode | undefined;
  /** Before the text: an avatar or an icon. */
  leading?: ReactNode | undefined;
  /** After the text: a time, a counter, a menu. Not part of the row's link or button. */
  trailing?: ReactNode | undefined;
  /** An address makes the row a link; `onClick` without one makes it a button. */
  to?: string | undefined;
  onClick?: () => void | undefined;
  selected?: boolean | undefined;
  testId?: string | undefined;
}

/** One row of a list: a chat, an assistant, a setting. */
export function ListRow({ title, subtitle, leading, trailing, to, onClick, selected, testId }: ListRowProps) {
  const body = (
    <>
      {leading && <span className="ui-row__leading">{leading}</span>}
      <span className="ui-row__text">
        <span className="ui-row__title">{title}</span>
        {subtitle !== undefined && <span className="ui-row__subtitle">{subtitle}</span>}
      </span>
    </>
  );
  const main =
    to !== undefined ? (
      <Link className="ui-row__main" to={to} onClick={onClick} aria-current={selected ? 'page' : undefined}>
        {body}
      </Link>
    ) : onClick ? (
      <button type="button" className="ui-row__main" onClick={onClick} aria-pressed={selected}>
        {body}
      </button>
    ) : (
      <div className="ui-row__main">{body}</div>
    );
  return (
    <div className={`ui-row${selected ? ' ui-row--selected' : ''}`} data-testid={testId}>
      {main}
      {trailing && <span className="ui-row__trailing">{trailing}</span>}
    </div>
  );
}
