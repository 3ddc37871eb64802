/**
 * What the screens read of the desktop host itself: whether the page runs in it, its window, its
 * failures as text, and saving a file to Downloads. Screens reach the host through the model only;
 * this is their door.
 */
export { getCurrentHostWindow, getHostBridge, isDesktopHost, type QuorbleWindow } from '@/host/bridge';
export { classifyHostFailure, isUnreachable } from '@/host/host-failure';
export { saveTextToDownloads } from '@/host/saved-files';
