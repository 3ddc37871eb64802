import type { ReactNode } from 'react';
import { Navigate, useLocation } from 'react-router-dom';
import { useSession } from '@/model/session/session';
import { LoadingView } from './shell/LoadingView';

/**
 * Where a signed-out visitor of `pathname` is sent. Call invitations keep their address so that
 * the user lands in the call after signing in; other addresses are not carried over.
 */
export function signInAddressFor(pathname: string): string {
  return pathname.startsWith('/call/join/') ? `/login?redirect=${encodeURIComponent(pathname)}` : '/login';
}

/** Shows `children` to a signed-in user only. */
export function RequireSession({ children }: { children: ReactNode }) {
  const initialized = useSession((s) => s.isInitialized);
  const signedIn = useSession((s) => s.user !== null);
  const { pathname } = useLocation();
  if (!initialized) return <LoadingView />;
  if (!signedIn) return <Navigate replace to={signInAddressFor(pathname)} />;
  return <>{children}</>;
}
