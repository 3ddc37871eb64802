/**
 * The desktop update schedule, mounted once by the root layout. The update flow itself (checks,
 * the dialog, download and relaunch) is not built yet; until it is, the schedule does nothing.
 */
export function useDesktopAutoUpdate(): void {
  // Intentionally empty.
}
