import { Outlet } from 'react-router-dom';

/** Frame of the signed-in part of the client. */
export function MainLayout() {
  return <Outlet />;
}
