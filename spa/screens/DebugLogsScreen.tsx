import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useStore } from 'zustand';
import { clearDebugLogs, debugLogStore, exportLogsAsText, loadDebugLogs } from '@/lib/debug-log';
import { isDesktopHost, saveTextToDownloads } from '@/model/desktop/host';
import { describeError } from '@/model/desktop-update/flow';
import { HostStatus } from './HostStatus';
import { Button } from '@/ui';
import { PageHeader } from '@/screens/shell/PageHeader';

export const EXPORT_FILE = 'quorble-debug-logs.txt';

/**
 * In the desktop program the host writes the file into the downloads folder and yields its full
 * path; it rejects with the reason when it cannot. Elsewhere the text goes to the system's share
 * sheet where there is one, else to the page's downloads, and this yields the file's name (the
 * browser chooses its folder and shows it), or null when the user cancelled the sharing.
 */
export async function exportText(text: string): Promise<string | null> {
  if (isDesktopHost()) return saveTextToDownloads(EXPORT_FILE, text);
  const file = new File([text], EXPORT_FILE, { type: 'text/plain' });
  if (typeof navigator.canShare === 'function' && navigator.canShare({ files: [file] })) {
    try {
      await navigator.share({ files: [file], title: EXPORT_FILE });
      return EXPORT_FILE;
    } catch (error) {
      if ((error as { name?: string }).name === 'AbortError') return null;
    }
  }
  const url = URL.createObjectURL(file);
  const link = Object.assign(document.createElement('a'), { href: url, download: EXPORT_FILE });
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 0);
  return EXPORT_FILE;
}

/** Where the last export went, or why it failed. */
type ExportOutcome = { count: number; path: string } | { reason: string };

export interface DebugLogsScreenProps {
  /** Where the export goes (`exportText` unless a test says otherwise); it may reject with the reason. */
  exportFile?: (text: string) => Promise<string | null>;
}

export function DebugLogsScreen({ exportFile = exportText }: DebugLogsScreenProps) {
  const { t } = useTranslation();
  const entries = useStore(debugLogStore, (s) => s.entries);
  const [exported, setExported] = useState<ExportOutcome | null>(null);
  useEffect(() => void loadDebugLogs(), []);

  const runExport = async () => {
    const count = entries.length;
    try {
      const path = await exportFile(exportLogsAsText(entries));
      setExported(path === null ? null : { count, path });
    } catch (error) {
      setExported({ reason: describeError(error) });
    }
  };

  return (
    <section className="debug-logs">
      <PageHeader title={t('debug_logs.title')} />
      <HostStatus />
      <div className="debug-logs__actions">
        <span data-testid="debug-log-count">{t('debug_logs.entries', { count: entries.length })}</span>
        <Button size="sm" variant="secondary" onClick={() => loadDebugLogs()}>
          {t('debug_logs.refresh')}
        </Button>
        <Button size="sm" variant="secondary" onClick={() => clearDebugLogs()}>
          {t('debug_logs.clear')}
        </Button>
        <Button size="sm" variant="secondary" disabled={entries.length === 0} onClick={() => void runExport()} testId="debug-log-export">
          {t('debug_logs.export')}
        </Button>
      </div>
      {exported && 'path' in exported && (
        <p className="debug-logs__exported" role="status" data-testid="debug-log-exported">
          {t('debug_logs.exported', { count: exported.count, path: exported.path })}
        </p>
      )}
      {exported && 'reason' in exported && (
        <p className="debug-logs__export-failed" role="alert" data-testid="debug-log-export-failed">
          {t('debug_logs.export_failed', { reason: exported.reason })}
        </p>
      )}
      {entries.length === 0 ? (
        <p className="debug-logs__empty">{t('debug_logs.empty')}</p>
      ) : (
        <ol className="debug-logs__list">
          {[...entries].reverse().map((entry) => (
            <li key={entry.id} className={`debug-logs__entry debug-logs__entry--${entry.level}`}>
              <div className="debug-logs__head">
                <time dateTime={new Date(entry.ts).toISOString()}>{new Date(entry.ts).toLocaleTimeString()}</time>
                <span className="debug-logs__level">{entry.level.toUpperCase()}</span>
                <span className="debug-logs__tag">{entry.tag}</span>
              </div>
              <p className="debug-logs__message">{entry.message}</p>
              {entry.data !== undefined && <pre className="debug-logs__data">{entry.data}</pre>}
            </li>
          ))}
        </ol>
      )}
    </section>
  );
}
