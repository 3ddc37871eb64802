import type en from '@/locales/en';
import { HOME_PATH } from '@/router/route-files';

/** A key of the "screens" area: the title of a screen. */
export type ScreenTitleKey = `screens.${keyof (typeof en)['screens']}`;

export interface NavItem {
  to: string;
  title: ScreenTitleKey;
}

/** What the wide sidebar links to, in order. The chat list itself joins the sidebar with the chats. */
export const SIDEBAR_ITEMS: readonly NavItem[] = [
  { to: '/assistants', title: 'screens.assistants' },
  { to: '/assistant-groups', title: 'screens.assistant_groups' },
  { to: '/folders', title: 'screens.folders' },
  { to: '/files', title: 'screens.files' },
  { to: '/archive', title: 'screens.archive' },
  { to: '/contacts', title: 'screens.contacts' },
  { to: '/notifications', title: 'screens.notifications' },
  { to: '/profile', title: 'screens.profile' },
];

/** The narrow window's tab bar: the chats and the most used lists as tabs, the rest behind "More". */
export const TAB_BAR_ITEMS: readonly NavItem[] = [
  { to: HOME_PATH, title: 'screens.chats' },
  { to: '/assistants', title: 'screens.assistants' },
  { to: '/folders', title: 'screens.folders' },
  { to: '/files', title: 'screens.files' },
  { to: '/contacts', title: 'screens.contacts' },
];

export const TAB_BAR_MORE_ITEMS: readonly NavItem[] = SIDEBAR_ITEMS.filter((item) => !TAB_BAR_ITEMS.some((tab) => tab.to === item.to));
