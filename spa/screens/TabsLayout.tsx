import { Outlet } from 'react-router-dom';

/** Frame of the tabbed lists (chats, assistants, folders, ...). */
export function TabsLayout() {
  return <Outlet />;
}
