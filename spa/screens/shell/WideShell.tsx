import { lazy, Suspense, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { NavLink } from 'react-router-dom';
import { useStore } from 'zustand';
import {
  clampWebLeftPanelWidth,
  clampWebRightPanelWidth,
  WEB_DESKTOP_HEADER_TOOLBAR_CHROME_HEIGHT,
  WEB_DESKTOP_RIGHT_TAB_SLOT_SIZE,
  webShellPanelsStore,
} from '@/lib/web-shell-panels';
import { Spinner } from '@/ui';
import { SIDEBAR_ITEMS } from './navigation';
import { ResizeHandle } from './ResizeHandle';
import { Button } from '@/ui';

// The chat list and its virtualised list library load with the signed-in area, not before.
const ChatList = lazy(() => import('@/screens/home/ChatList').then((module) => ({ default: module.ChatList })));

/** The wide window: left sidebar with the chats, centre column with its toolbar, right panel. */
export function WideShell({ windowWidth, children }: { windowWidth: number; children: ReactNode }) {
  const { t } = useTranslation();
  const store = webShellPanelsStore();
  const panels = useStore(store);
  // Drawn widths follow the window; the stored ones are the user's choice (see web-shell-panels).
  const leftWidth = clampWebLeftPanelWidth(panels.leftPanelWidth, windowWidth);
  const rightWidth = clampWebRightPanelWidth(panels.rightPanelWidth, windowWidth);

  return (
    <div className="shell-wide" data-testid="shell-wide">
      {!panels.leftCollapsed && (
        <aside className="shell-sidebar" style={{ width: leftWidth }} data-testid="left-panel">
          <nav className="shell-sidebar__nav" aria-label={t('shell.navigation')}>
            {SIDEBAR_ITEMS.map((item) => (
              <NavLink key={item.to} to={item.to} className="shell-sidebar__link">
                {t(item.title)}
              </NavLink>
            ))}
          </nav>
          <div className="shell-sidebar__chats">
            <Suspense fallback={<Spinner className="shell-sidebar__waiting" />}>
              <ChatList />
            </Suspense>
          </div>
        </aside>
      )}
      <div className="shell-centre">
        <header className="shell-toolbar" style={{ minHeight: WEB_DESKTOP_HEADER_TOOLBAR_CHROME_HEIGHT }}>
          <Button
            size="sm"
            variant="secondary"
            className="shell-toolbar__button"
            aria-pressed={!panels.leftCollapsed}
            onClick={() => panels.setLeftCollapsed(!panels.leftCollapsed)}
          >
            {panels.leftCollapsed ? t('shell.show_sidebar') : t('shell.hide_sidebar')}
          </Button>
          <span className="shell-toolbar__spacer" />
          <Button
            size="sm"
            variant="secondary"
            className="shell-toolbar__button"
            aria-pressed={!panels.rightCollapsed}
            onClick={() => panels.setRightCollapsed(!panels.rightCollapsed)}
          >
            {panels.rightCollapsed ? t('shell.show_panel') : t('shell.hide_panel')}
          </Button>
        </header>
        <main className="shell-centre__screen">{children}</main>
        {!panels.leftCollapsed && (
          <ResizeHandle
            side="left"
            width={leftWidth}
            label={t('shell.resize_sidebar')}
            onResize={(width) => panels.setLeftPanelWidth(width, windowWidth)}
          />
        )}
      </div>
      {!panels.rightCollapsed && (
        <aside className="shell-right" style={{ width: rightWidth }} data-testid="right-panel">
          <ResizeHandle
            side="right"
            width={rightWidth}
            label={t('shell.resize_panel')}
            onResize={(width) => panels.setRightPanelWidth(width, windowWidth)}
          />
          <div className="shell-right__tabs" style={{ minHeight: WEB_DESKTOP_RIGHT_TAB_SLOT_SIZE }} />
          <p className="shell-right__empty">{t('shell.panel_empty')}</p>
        </aside>
      )}
    </div>
  );
}
