// @vitest-environment happy-dom
import { act } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { clearDebugLogs, forceDebugLog } from '@/lib/debug-log';
import { changeAppLanguage } from '@/lib/i18n';
import { fakeHost, installHost, uninstallHost } from '@/test/fake-host';
import { renderScreen } from '@/test/render';
import { DebugLogsScreen } from './DebugLogsScreen';

afterEach(async () => {
  uninstallHost();
  act(() => clearDebugLogs());
  await act(() => changeAppLanguage('en'));
});

function record(count: number) {
  act(() => {
    for (let i = 0; i < count; i++) forceDebugLog('test', `entry ${i}`);
  });
}

describe('Debug Logs', () => {
  it.each([
    ['en', 1, '1 entry'],
    ['en', 2, '2 entries'],
    ['fr', 1, '1 entrée'],
    ['ru', 1, '1 запись'],
    ['ru', 3, '3 записи'],
    ['ru', 5, '5 записей'],
    ['ru', 21, '21 запись'],
    ['zh', 1, '1 条记录'],
  ])('%s counts %i as "%s"', async (language, count, text) => {
    await changeAppLanguage(language);
    record(count);
    const view = await renderScreen(<DebugLogsScreen />);
    await view.settle();
    expect(view.byTestId('debug-log-count').textContent).toBe(text);
  });

  it('confirms the export with the place it went to and the number of entries', async () => {
    record(1);
    const exportFile = vi.fn(async (_text: string) => '/home/ada/Downloads/quorble-debug-logs.txt');
    const view = await renderScreen(<DebugLogsScreen exportFile={exportFile} />);
    await view.settle();
    expect(view.q('[data-testid="debug-log-exported"]')).toBeNull();
    await view.click(view.byRole('button', 'Export'));
    expect(exportFile.mock.calls[0]![0]).toContain('entry 0');
    expect(view.byTestId('debug-log-exported').textContent).toBe(
      'Exported 1 entry to /home/ada/Downloads/quorble-debug-logs.txt',
    );
  });

  describe('in the desktop program', () => {
    it('the host writes the file into the downloads folder, and the confirmation names its path', async () => {
      const host = fakeHost({ files_save_text: () => ({ path: '/home/ada/Downloads/quorble-debug-logs (2).txt' }) });
      installHost(host.bridge);
      record(1);
      const view = await renderScreen(<DebugLogsScreen />);
      await view.settle();
      await view.click(view.byRole('button', 'Export'));
      const [saved] = host.callsOf('files_save_text');
      expect(saved!.fileName).toBe('quorble-debug-logs.txt');
      expect(saved!.text).toContain('entry 0');
      expect(view.byTestId('debug-log-exported').textContent).toBe(
        'Exported 1 entry to /home/ada/Downloads/quorble-debug-logs (2).txt',
      );
    });

    it('a failed write says so with the host’s reason, and a later success replaces it', async () => {
      let answer: () => unknown = () => {
        throw 'cannot save file: /home/ada/Downloads: Permission denied';
      };
      installHost(fakeHost({ files_save_text: () => answer() }).bridge);
      record(2);
      const view = await renderScreen(<DebugLogsScreen />);
      await view.settle();
      await view.click(view.byRole('button', 'Export'));
      expect(view.byTestId('debug-log-export-failed').textContent).toBe(
        'Could not export the logs: cannot save file: /home/ada/Downloads: Permission denied',
      );
      expect(view.q('[data-testid="debug-log-exported"]')).toBeNull();

      answer = () => ({ path: '/home/ada/Downloads/quorble-debug-logs.txt' });
      await view.click(view.byRole('button', 'Export'));
      expect(view.q('[data-testid="debug-log-export-failed"]')).toBeNull();
      expect(view.byTestId('debug-log-exported').textContent).toBe(
        'Exported 2 entries to /home/ada/Downloads/quorble-debug-logs.txt',
      );
    });
  });

  it('confirms nothing when the sharing was cancelled', async () => {
    record(2);
    const view = await renderScreen(<DebugLogsScreen exportFile={async () => null} />);
    await view.settle();
    await view.click(view.byRole('button', 'Export'));
    expect(view.q('[data-testid="debug-log-exported"]')).toBeNull();
  });
});
