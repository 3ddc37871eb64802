import * as DropdownMenu from '@radix-ui/react-dropdown-menu';
import { cloneElement, type ReactElement, type ReactNode } from 'react';
import { IconButton } from './Button';
import { MoreIcon } from './icons';

export interface MenuItem {
  label: string;
  onSelect: () => void;
  icon?: ReactNode | undefined;
  /** Drawn in the danger colour (delete, leave). */
  danger?: boolean | undefined;
  disabled?: boolean | undefined;
  testId?: string | undefined;
}

export interface MenuProps {
  /** The trigger's accessible name ("More"); a trigger of the caller's own carries its own. */
  label: string;
  items: ReadonlyArray<MenuItem | null | false>;
  /** The trigger's icon; three dots when absent. */
  icon?: ReactNode | undefined;
  align?: 'start' | 'end' | undefined;
  testId?: string | undefined;
  /** A trigger of the caller's own look (a tab with a label) instead of the round icon button. */
  trigger?: ReactElement | undefined;
}

/**
 * A list of actions behind an icon button: arrow keys, typing a letter, Escape and outside clicks
 * behave as in any menu. It does not block the rest of the window (the title bar stays usable).
 * Items given as null or false are left out, so callers can write `cond && item`.
 */
export function Menu({ label, items, icon, align = 'end', testId, trigger }: MenuProps) {
  const shown = items.filter((item): item is MenuItem => Boolean(item));
  return (
    <DropdownMenu.Root modal={false}>
      <DropdownMenu.Trigger asChild>
        {trigger ? (
          cloneElement(trigger, { 'data-testid': testId } as Record<string, unknown>)
        ) : (
          <IconButton label={label} icon={icon ?? <MoreIcon />} testId={testId} />
        )}
      </DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content className="ui-menu" align={align} sideOffset={4} collisionPadding={8}>
          {shown.map((item) => (
            <DropdownMenu.Item
              key={item.label}
              className={`ui-menu__item${item.danger ? ' ui-menu__item--danger' : ''}`}
              disabled={item.disabled}
              onSelect={item.onSelect}
              data-testid={item.testId}
            >
              {item.icon}
              <span>{item.label}</span>
            </DropdownMenu.Item>
          ))}
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}
