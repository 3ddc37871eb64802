/**
 * The desktop commands and host events, typed: one map from each command's name to its arguments
 * and its result, as the host's command table defines them, and one `invoke` over it. Facades build
 * their invoke with `desktopInvoker`, giving the failure they report when the host is missing;
 * nothing else calls the bridge's untyped `invoke` for a desktop command.
 */
import type { HostEvent, QuorbleBridge } from './bridge-types';

/** "llm_start": the server the host started. */
export interface LlmStartResult {
  port: number;
  pid: number;
  model_id: string;
}

/** "llm_status": running false and the rest null when no server is recorded. */
export interface LlmStatus {
  running: boolean;
  port: number | null;
  model_id: string | null;
  /** The context size the server was started with. */
  ctx?: number | null;
  /** Physical memory the server holds now; null when it has ended or the system will not say. */
  memory_bytes?: number | null;
}

/** "download_start": how the transfer ended; `path` only with "completed". */
export interface DownloadOutcome {
  kind: 'completed' | 'paused' | 'cancelled';
  path?: string;
}

/** "download_status": the file's state on disk. */
export interface DownloadStatus {
  status: string;
  bytes_written: number;
  total_bytes: number;
}

/** Event "download-progress". */
export interface DownloadProgress {
  model_id: string;
  bytes_written: number;
  total_bytes: number;
}

/** "files_save_text": where the host wrote the file, in full. */
export interface SavedFile {
  path: string;
}

/** An argument the host treats as optional: absent and null mean the same. */
type Optional<T> = T | null | undefined;

/** name → arguments (lower camel case; `void` for none) and result (snake-case records). */
export interface DesktopCommands {
  llm_start: {
    args: { modelId: string; modelPath: string; port?: Optional<number>; ctx?: Optional<number>; nGpuLayers?: Optional<number> };
    result: LlmStartResult;
  };
  llm_stop: { args: void; result: null };
  llm_status: { args: void; result: LlmStatus };
  download_start: {
    args: { modelId: string; url: string; fileName: string; totalBytes: number; sha256?: Optional<string>; resume?: Optional<boolean> };
    result: DownloadOutcome;
  };
  download_pause: { args: { modelId: string }; result: null };
  download_cancel: { args: { modelId: string; fileName: string }; result: null };
  download_remove: { args: { fileName: string }; result: null };
  download_status: { args: { fileName: string; totalBytes: number }; result: DownloadStatus };
  /** Free bytes on the models' disk. */
  download_free_disk: { args: void; result: number };
  /** Bytes of stored model files. */
  download_installed_bytes: { args: void; result: number };
  /** Bytes of physical memory. */
  system_total_ram: { args: void; result: number };
  /** Answers once the speech has ended or was stopped. `rate` is −10..10. */
  tts_speak: { args: { text: string; rate?: Optional<number>; lang?: Optional<string> }; result: null };
  tts_stop: { args: void; result: null };
  /** Writes the text into the user's downloads folder under the first free "name (n).ext". */
  files_save_text: { args: { fileName: string; text: string }; result: SavedFile };
  js_log: { args: { level: string; message: string }; result: null };
}

export type DesktopCommandName = keyof DesktopCommands;
export type CommandArgs<K extends DesktopCommandName> = DesktopCommands[K]['args'];
export type CommandResult<K extends DesktopCommandName> = DesktopCommands[K]['result'];
/** The argument list of a call: nothing for a command without arguments. */
export type CommandCall<K extends DesktopCommandName> = CommandArgs<K> extends void ? [] : [args: CommandArgs<K>];

/** Host event name → payload. */
export interface HostEvents {
  'download-progress': DownloadProgress;
}

/**
 * Sends a desktop command. Rejects with the host's failure string, or with the caller's own error
 * when there is no host to send it to.
 */
export type DesktopInvoke = <K extends DesktopCommandName>(name: K, ...call: CommandCall<K>) => Promise<CommandResult<K>>;

/**
 * An `invoke` for one facade. The bridge is looked up at every call (the host may define it after
 * the facade was made); without its command function the call fails with `whenMissing()` at once
 * and nothing is sent.
 */
export function desktopInvoker(getBridge: () => QuorbleBridge | undefined, whenMissing: () => unknown): DesktopInvoke {
  return (name, ...call) => {
    const bridge = getBridge();
    if (typeof bridge?.invoke !== 'function') return Promise.reject(whenMissing());
    return call.length === 0 ? bridge.invoke(name) : bridge.invoke(name, call[0] as Record<string, unknown>);
  };
}

/**
 * Subscribes to a host event. Resolves once the subscription stands; a bridge without event
 * support is not an error: nothing will be delivered.
 */
export async function listenHost<E extends keyof HostEvents>(
  getBridge: () => QuorbleBridge | undefined,
  event: E,
  handler: (event: HostEvent<HostEvents[E]>) => void,
): Promise<void> {
  const bridge = getBridge();
  if (typeof bridge?.listen !== 'function') return;
  await bridge.listen<HostEvents[E]>(event, handler);
}

/**
 * The argument keys of every command, written out once more as a value: the compiler checks each
 * key against the map above, and a test checks the whole list against the host's command table, so
 * the two sides cannot drift apart unnoticed.
 */
export const DESKTOP_COMMAND_KEYS: { readonly [K in DesktopCommandName]: ReadonlyArray<keyof CommandArgs<K>> } = {
  llm_start: ['modelId', 'modelPath', 'port', 'ctx', 'nGpuLayers'],
  llm_stop: [],
  llm_status: [],
  download_start: ['modelId', 'url', 'fileName', 'totalBytes', 'sha256', 'resume'],
  download_pause: ['modelId'],
  download_cancel: ['modelId', 'fileName'],
  download_remove: ['fileName'],
  download_status: ['fileName', 'totalBytes'],
  download_free_disk: [],
  download_installed_bytes: [],
  system_total_ram: [],
  tts_speak: ['text', 'rate', 'lang'],
  tts_stop: [],
  files_save_text: ['fileName', 'text'],
  js_log: ['level', 'message'],
};
