import { Navigate, Outlet, useLocation } from 'react-router-dom';
import { HOME_PATH } from '@/router/route-files';
import { WEB_DESKTOP_SHELL_BREAKPOINT } from '@/lib/web-shell-panels';
import { useWindowWidth } from '@/lib/window-width';
import { RequireSession } from './RequireSession';
import { NarrowShell } from './shell/NarrowShell';
import { WideShell } from './shell/WideShell';

/** The signed-in area: a three-column shell on a wide window, a plain stack on a narrow one. */
export function MainLayout() {
  return (
    <RequireSession>
      <ResponsiveShell />
    </RequireSession>
  );
}

function ResponsiveShell() {
  const width = useWindowWidth();
  const { pathname } = useLocation();
  if (width < WEB_DESKTOP_SHELL_BREAKPOINT) {
    return (
      <NarrowShell>
        <Outlet />
      </NarrowShell>
    );
  }
  // The wide sidebar already lists the chats, so the centre opens on the assistants instead.
  if (pathname === HOME_PATH || pathname === '/' || pathname === '') return <Navigate replace to="/assistants" />;
  return (
    <WideShell windowWidth={width}>
      <Outlet />
    </WideShell>
  );
}
