import { useEffect, useState } from 'react';
import { useSession } from '@/model/session/session';
import {
  FOREGROUND_RESYNC,
  SIGNED_IN_SERVICES,
  signedInServicesInstalled,
  startSignedInServices,
  type SignedInService,
} from '@/model/session/signed-in-services';

const RESYNC_DEBOUNCE_MS = 1000;

interface CallInfraHostProps {
  services?: readonly SignedInService[];
  resync?: ReadonlyArray<() => void>;
  /** Resolves once `services` and `resync` are filled. */
  installed?: () => Promise<void>;
}

/**
 * The signed-in services' mount point, beside the navigation stack; the incoming-call dialog and
 * the call bar join it with calls. Nothing here draws yet.
 */
export function CallInfraHost({
  services = SIGNED_IN_SERVICES,
  resync = FOREGROUND_RESYNC,
  installed = signedInServicesInstalled,
}: CallInfraHostProps) {
  const [ready, setReady] = useState(false);
  const signedIn = useSession((s) => s.user !== null) && ready;

  useEffect(() => {
    let current = true;
    void installed().then(() => current && setReady(true));
    return () => {
      current = false;
    };
  }, [installed]);

  useEffect(() => {
    if (!signedIn) return;
    return startSignedInServices(services);
  }, [signedIn, services]);

  useEffect(() => {
    if (!signedIn || resync.length === 0) return;
    // Restoring a minimised window both shows the document and focuses it: resync once for both.
    let lastRun = 0;
    const run = () => {
      if (document.visibilityState !== 'visible' || Date.now() - lastRun < RESYNC_DEBOUNCE_MS) return;
      lastRun = Date.now();
      for (const task of resync) task();
    };
    document.addEventListener('visibilitychange', run);
    window.addEventListener('focus', run);
    return () => {
      document.removeEventListener('visibilitychange', run);
      window.removeEventListener('focus', run);
    };
  }, [signedIn, resync]);

  return null;
}
