import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { startDisplay } from './lib/display.mjs';
import { Page, signIn, startStandInService } from './lib/local-ai.mjs';
import { Cleanup, waitFor } from './lib/processes.mjs';
import { launchQuorble, privateDirs } from './lib/quorble.mjs';

const EXPORT_FILE = 'quorble-debug-logs.txt';
const ENTRY = { id: 'e2e-1', ts: Date.now(), level: 'warn', tag: 'e2e', message: 'an entry to export' };

describe('Debug Logs export in the desktop program', { timeout: 300_000 }, () => {
  const cleanup = new Cleanup();
  let quorble;
  let page;
  let downloads;

  before(async () => {
    const display = await startDisplay(cleanup);
    await startStandInService(cleanup);
    const dirs = await privateDirs(cleanup);
    // The desktop's downloads folder, in the test's own directory; created by the first save.
    downloads = join(dirname(dirs.data), 'Saved files');
    await writeFile(join(dirs.config, 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
    quorble = await launchQuorble(display, cleanup, { dirs });
    page = new Page(quorble);
    await signIn(quorble, page);
  });
  after(() => cleanup.run());

  const openDebugLogs = async () => {
    await quorble.execute(`localStorage.setItem('@quorble:debug:logs', arguments[0]);`, [JSON.stringify([ENTRY])]);
    await quorble.open('quorble://app/profile/debug-logs');
  };

  const confirmation = () =>
    waitFor('the export confirmation', async () => (await page.text('[data-testid="debug-log-exported"]')) ?? undefined);

  // The program records entries of its own at any moment (a failed update check), so the file may
  // hold more than the seeded one; the notice must count exactly what was written.
  const assertExported = async (path) => {
    const notice = await confirmation();
    const text = await readFile(path, 'utf8');
    assert.match(text, /an entry to export/);
    const count = text.match(/^\[/gm).length;
    assert.equal(notice, count === 1 ? `Exported 1 entry to ${path}` : `Exported ${count} entries to ${path}`);
  };

  it('writes the file into the downloads folder, creating it, and names the real path', async () => {
    await openDebugLogs();
    await page.click('[data-testid="debug-log-export"]');
    await assertExported(join(downloads, EXPORT_FILE));
  });

  it('never writes over a file that is there: a second export gets a numbered name', async () => {
    await writeFile(join(downloads, EXPORT_FILE), 'the user’s own file');
    await openDebugLogs();
    await page.click('[data-testid="debug-log-export"]');
    await assertExported(join(downloads, 'quorble-debug-logs (2).txt'));
    assert.equal(await readFile(join(downloads, EXPORT_FILE), 'utf8'), 'the user’s own file');
  });

  it('a folder that cannot be made says why, in the notice', async () => {
    // A plain file where the folder should be.
    await mkdir(dirname(downloads), { recursive: true });
    const blocked = join(dirname(downloads), 'blocked');
    await writeFile(blocked, '');
    await writeFile(join(quorble.dirs.config, 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${blocked}/Downloads"\n`);
    await openDebugLogs();
    await page.click('[data-testid="debug-log-export"]');
    const notice = await waitFor(
      'the failure notice',
      async () => (await page.text('[data-testid="debug-log-export-failed"]')) ?? undefined,
    );
    assert.equal(notice, `Could not export the logs: cannot save file: ${blocked}/Downloads: Not a directory`);
  });
});
