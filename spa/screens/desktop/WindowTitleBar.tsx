import { useEffect, useState, type MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { getCurrentHostWindow, isDesktopHost, type QuorbleWindow } from '@/model/desktop/host';
import './desktop.css';

/** Set on the document while the bar is shown, so the layout leaves room for it. */
export const TITLEBAR_ROOT_CLASS = 'has-window-titlebar';

/** Window operations are best effort: a refusal or a missing window leaves the button without effect. */
function onWindow(operation: (win: QuorbleWindow) => Promise<unknown>): void {
  const win = getCurrentHostWindow();
  if (!win) return;
  // Promise.resolve().then also catches an operation that throws instead of rejecting.
  Promise.resolve()
    .then(() => operation(win))
    .catch(() => undefined);
}

function startDragging(e: MouseEvent) {
  if (e.button !== 0) return;
  // Presses on the window buttons are clicks, never the start of a move.
  if (e.target instanceof Element && e.target.closest('button')) return;
  onWindow((win) => win.startDragging());
}

/** Follows the window's maximised state: read now, and again after every resize of the window. */
function useMaximized(): boolean {
  const [maximized, setMaximized] = useState(false);
  useEffect(() => {
    const win = getCurrentHostWindow();
    if (!win) return;
    let active = true;
    // Readings can overtake each other; only the one asked for last may land.
    let latest = 0;
    let unlisten: (() => void) | undefined;
    const read = () => {
      const ticket = ++latest;
      Promise.resolve()
        .then(() => win.isMaximized())
        .then(
          (value) => {
            if (active && ticket === latest && typeof value === 'boolean') setMaximized(value);
          },
          () => undefined,
        );
    };
    read();
    Promise.resolve()
      .then(() => win.onResized(read))
      .then(
        (off) => {
          if (typeof off !== 'function') return;
          if (active) unlisten = off;
          else off();
        },
        () => undefined,
      );
    return () => {
      active = false;
      try {
        unlisten?.();
      } catch {
        // The window is going away with the page; nothing left to release.
      }
    };
  }, []);
  return maximized;
}

const ICON_PROPS = { width: 10, height: 10, viewBox: '0 0 10 10', fill: 'none', stroke: 'currentColor', strokeWidth: 1, 'aria-hidden': true } as const;

function MinimizeIcon() {
  return (
    <svg {...ICON_PROPS} data-icon="minimize">
      <path d="M0 5.5h10" />
    </svg>
  );
}

function MaximizeIcon({ maximized }: { maximized: boolean }) {
  if (maximized) {
    return (
      <svg {...ICON_PROPS} data-icon="restore">
        <rect x="0.5" y="2.5" width="7" height="7" />
        <path d="M2.5 2.5V0.5h7v7h-2" />
      </svg>
    );
  }
  return (
    <svg {...ICON_PROPS} data-icon="maximize">
      <rect x="0.5" y="0.5" width="9" height="9" />
    </svg>
  );
}

function CloseIcon() {
  return (
    <svg {...ICON_PROPS} data-icon="close">
      <path d="M0.5 0.5l9 9M9.5 0.5l-9 9" />
    </svg>
  );
}

/**
 * The main window's own title bar: the host's window has no system frame, so moving, minimising,
 * maximising and closing happen here. Nothing at all in a browser.
 */
export function WindowTitleBar() {
  const { t } = useTranslation();
  const [mounted, setMounted] = useState(false);
  const maximized = useMaximized();
  const shown = mounted && isDesktopHost();

  useEffect(() => setMounted(true), []);

  useEffect(() => {
    if (!shown) return;
    document.documentElement.classList.add(TITLEBAR_ROOT_CLASS);
    return () => document.documentElement.classList.remove(TITLEBAR_ROOT_CLASS);
  }, [shown]);

  if (!shown) return null;
  return (
    <div className="window-titlebar" data-testid="window-titlebar" onMouseDown={startDragging}>
      <div className="window-titlebar__spacer" />
      <button
        type="button"
        className="window-titlebar__button"
        data-testid="titlebar-minimize"
        aria-label={t('titlebar.minimize')}
        title={t('titlebar.minimize')}
        onClick={() => onWindow((win) => win.minimize())}
      >
        <MinimizeIcon />
      </button>
      <button
        type="button"
        className="window-titlebar__button"
        data-testid="titlebar-maximize"
        aria-label={maximized ? t('titlebar.restore') : t('titlebar.maximize')}
        title={maximized ? t('titlebar.restore') : t('titlebar.maximize')}
        onClick={() => onWindow((win) => win.toggleMaximize())}
      >
        <MaximizeIcon maximized={maximized} />
      </button>
      <button
        type="button"
        className="window-titlebar__button window-titlebar__button--close"
        data-testid="titlebar-close"
        aria-label={t('titlebar.close')}
        title={t('titlebar.close')}
        onClick={() => onWindow((win) => win.close())}
      >
        <CloseIcon />
      </button>
    </div>
  );
}
