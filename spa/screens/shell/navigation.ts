import type { ComponentType } from 'react';
import type en from '@/locales/en';
import { HOME_PATH } from '@/router/route-files';
import { ArchiveIcon, AssistantsIcon, BellIcon, ChatsIcon, ContactsIcon, FileIcon, FolderIcon, GroupsIcon, ProfileIcon } from '@/ui';

/** A key of the "screens" area: the title of a screen. */
export type ScreenTitleKey = `screens.${keyof (typeof en)['screens']}`;

export interface NavItem {
  to: string;
  title: ScreenTitleKey;
  icon: ComponentType<{ size?: number }>;
  /** Shows the number of unread notifications beside the label. */
  counts?: 'unread-notifications';
}

/** What the wide sidebar links to, in order. The chat list itself joins the sidebar with the chats. */
export const SIDEBAR_ITEMS: readonly NavItem[] = [
  { to: '/assistants', title: 'screens.assistants', icon: AssistantsIcon },
  { to: '/assistant-groups', title: 'screens.assistant_groups', icon: GroupsIcon },
  { to: '/folders', title: 'screens.folders', icon: FolderIcon },
  { to: '/files', title: 'screens.files', icon: FileIcon },
  { to: '/archive', title: 'screens.archive', icon: ArchiveIcon },
  { to: '/contacts', title: 'screens.contacts', icon: ContactsIcon },
  { to: '/notifications', title: 'screens.notifications', icon: BellIcon, counts: 'unread-notifications' },
  { to: '/profile', title: 'screens.profile', icon: ProfileIcon },
];

/** The narrow window's tab bar: the chats and the most used lists as tabs, the rest behind "More". */
export const TAB_BAR_ITEMS: readonly NavItem[] = [
  { to: HOME_PATH, title: 'screens.chats', icon: ChatsIcon },
  { to: '/assistants', title: 'screens.assistants', icon: AssistantsIcon },
  { to: '/folders', title: 'screens.folders', icon: FolderIcon },
  { to: '/files', title: 'screens.files', icon: FileIcon },
  { to: '/contacts', title: 'screens.contacts', icon: ContactsIcon },
];

export const TAB_BAR_MORE_ITEMS: readonly NavItem[] = SIDEBAR_ITEMS.filter((item) => !TAB_BAR_ITEMS.some((tab) => tab.to === item.to));
