/**
 * Text the user keeps as a file. Inside the desktop host the host writes it into the downloads folder
 * and answers the real path: the web view's own download would save somewhere the page cannot name,
 * and a second one may fail without a word.
 */
import { getHostBridge, type QuorbleBridge } from './bridge';
import { desktopInvoker } from './commands';

/** The file's full path. Rejects with the host's reason (a plain string) when it could not be written. */
export async function saveTextToDownloads(
  fileName: string,
  text: string,
  getBridge: () => QuorbleBridge | undefined = getHostBridge,
): Promise<string> {
  const invoke = desktopInvoker(getBridge, () => new Error('desktop runtime not available'));
  const saved = await invoke('files_save_text', { fileName, text });
  return saved.path;
}
