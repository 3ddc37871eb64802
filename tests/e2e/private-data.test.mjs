// The program's data directory holds the web view's storage, and with it the sign-in tokens: nobody
// but the user may read it.

import assert from 'node:assert/strict';
import { readdir, stat } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

import { startDisplay } from './lib/display.mjs';
import { Cleanup, waitFor } from './lib/processes.mjs';
import { IDENTIFIER, launchQuorble, privateDirs } from './lib/quorble.mjs';

describe('the data directory', { timeout: 180_000 }, () => {
  const cleanup = new Cleanup();
  let display;

  before(async () => {
    display = await startDisplay(cleanup);
  });
  after(() => cleanup.run());

  it("and the web view's storage in it are the user's alone", async () => {
    const dirs = await privateDirs(cleanup);
    const quorble = await launchQuorble(display, cleanup, { dirs });
    await quorble.clientReady();
    await quorble.execute(`localStorage.setItem('kc_access_token', 'secret');`);
    const data = join(dirs.data, IDENTIFIER);
    const storage = join(data, 'webview', 'data', 'localstorage');
    await waitFor('the stored token on disk', async () => (await readdir(storage)).length > 0);

    for (const dir of [data, join(data, 'webview'), join(data, 'webview', 'data'), join(data, 'webview', 'cache')]) {
      assert.equal(((await stat(dir)).mode & 0o777).toString(8), '700', dir);
    }
  });
});
