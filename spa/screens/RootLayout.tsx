import { useEffect, useState } from 'react';
import { Outlet } from 'react-router-dom';
import { useDesktopAutoUpdate } from '../lib/desktop-update';
import { loadFonts } from '../lib/fonts';
import { loadStoredLocale } from '../lib/locale';
import { applyThemePreference, getStoredThemePreference, useColorScheme } from '../lib/theme';
import { startSession } from '../model/session';
import { DesktopUpdateBanner } from './desktop/DesktopUpdateBanner';
import { DesktopUpdateDialog } from './desktop/DesktopUpdateDialog';
import { WindowTitleBar } from './desktop/WindowTitleBar';
import { CallInfraHost } from './shell/CallInfraHost';
import { PageVersionBanner } from './shell/PageVersionBanner';
import { ToastViewport } from './shell/ToastViewport';
import { useBackForwardInputs } from './shell/use-back-forward-inputs';

/** Preferences and fonts, in start-up order; resolves when the first frame may be drawn. */
async function prepareFirstFrame(): Promise<void> {
  applyThemePreference(getStoredThemePreference() ?? 'auto');
  // The stored language and the fonts load side by side; a failure of either falls back quietly.
  await Promise.all([loadStoredLocale(), loadFonts()]);
}

function hideSplash() {
  document.getElementById('splash')?.remove();
}

/**
 * The root of every screen: start-up, theme, notices, the session and the signed-in services; in
 * the desktop program also the window's title bar and the update dialog and banner.
 */
export function RootLayout() {
  const [ready, setReady] = useState(false);
  const scheme = useColorScheme();

  useEffect(() => {
    let current = true;
    void prepareFirstFrame().then(() => {
      if (!current) return;
      hideSplash();
      setReady(true);
    });
    return () => {
      current = false;
    };
  }, []);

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
