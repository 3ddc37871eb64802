import type en from '../../locales/en';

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
