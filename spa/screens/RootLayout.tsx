import { useEffect, useLayoutEffect, useState } from 'react';
import { Outlet } from 'react-router-dom';
import { useDesktopAutoUpdate } from '@/model/desktop-update/flow';
import { isFirstFramePrepared, prepareFirstFrame } from '@/lib/first-frame';
import { useColorScheme } from '@/lib/theme';
import { startSession } from '@/model/session/session';
import { DesktopUpdateBanner } from './desktop/DesktopUpdateBanner';
import { DesktopUpdateDialog } from './desktop/DesktopUpdateDialog';
import { WindowTitleBar } from './desktop/WindowTitleBar';
import { CallInfraHost } from './shell/CallInfraHost';
import { PageVersionBanner } from './shell/PageVersionBanner';
import { ToastViewport } from './shell/ToastViewport';
import { useBackForwardInputs } from './shell/use-back-forward-inputs';

function hideSplash() {
  document.getElementById('splash')?.remove();
}

/**
 * The root of every screen: start-up, theme, notices, the session and the signed-in services; in
 * the desktop program also the window's title bar and the update dialog and banner.
 */
export function RootLayout() {
  // Drawn in one pass when the preparation finished before this first render, as it usually has.
  const [ready, setReady] = useState(isFirstFramePrepared);
  const scheme = useColorScheme();

  useEffect(() => {
    if (ready) return;
    let current = true;
    void prepareFirstFrame().then(() => current && setReady(true));
    return () => {
      current = false;
    };
  }, [ready]);

  // The splash leaves with the frame that draws the first screen, not a frame before it.
  useLayoutEffect(() => {
    if (ready) hideSplash();
  }, [ready]);

  useDesktopAutoUpdate();
  useBackForwardInputs();

  // The page background and every themed colour follow this attribute (ui/tokens.css).
  useEffect(() => {
    document.documentElement.dataset.theme = scheme;
  }, [scheme]);

  useEffect(() => startSession(), []);

  if (!ready) return null;
  return (
    <>
      <WindowTitleBar />
      <DesktopUpdateDialog />
      <div className="app">
        <Outlet />
        <CallInfraHost />
        <PageVersionBanner />
        <DesktopUpdateBanner />
        <ToastViewport />
      </div>
    </>
  );
}
