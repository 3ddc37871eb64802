import { useCallback } from 'react';
import { useLocation, useNavigate, type Location } from 'react-router-dom';
import { isTopLevel, parentAddress } from './way-back';

/**
 * Whether a page of the app lies behind the current one in the history. The browser router keeps
 * the entry's position in `history.state.idx`, which a redirect that replaces the first entry keeps
 * at 0 (the entry's key changes then, so the key alone would take a deep link's redirect for a
 * page behind it). The memory router of tests has no such state: there a first entry keeps the
 * key "default".
 */
export function hasAppHistory(location: Pick<Location, 'key'>): boolean {
  const index = (window.history.state as { idx?: unknown } | null)?.idx;
  return typeof index === 'number' ? index > 0 : location.key !== 'default';
}

export interface WayBack {
  /** Back to the previous page, or up to the parent screen; null when there is neither. */
  goBack: (() => void) | null;
  goForward: () => void;
  /** The screen is one the navigation lists; it shows no back control of its own. */
  topLevel: boolean;
}

export function useWayBack(): WayBack {
  const navigate = useNavigate();
  const location = useLocation();
  const history = hasAppHistory(location);
  const parent = parentAddress(location.pathname);
  const back = useCallback(() => {
    if (history) void navigate(-1);
    // Replaced, so that back from the parent does not return to the screen just left.
    else if (parent !== null) void navigate(parent, { replace: true });
  }, [navigate, history, parent]);
  const goForward = useCallback(() => void navigate(1), [navigate]);
  return { goBack: history || parent !== null ? back : null, goForward, topLevel: isTopLevel(location.pathname) };
}
