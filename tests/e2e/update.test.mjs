// Self-update of the desktop program against the stand-in update host: the dialog asks, progress
// runs, the executable is replaced by the signed new build, which starts in place of the old one.
// A package that does not match its signature is refused and the program stays as it was.
//
// It runs the test build whose update host is on loopback (quorble-desktop-testhub), from a copy in a
// temporary directory, so that the copy is what gets replaced.

import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { chmod, copyFile, mkdtemp, readdir, readFile, readlink, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, afterEach, before, describe, it } from 'node:test';

import { startDisplay } from './lib/display.mjs';
import { Page, signIn, startStandInService } from './lib/local-ai.mjs';
import { Cleanup, findProcesses, stopProcess, waitFor } from './lib/processes.mjs';
import { launchQuorble } from './lib/quorble.mjs';
import { startUpdateHost, testRelease } from './lib/update-host.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));
const DEFAULT_BIN = resolve(process.env.QUORBLE_DESKTOP_BIN ?? join(HERE, '../../build/quorble-desktop'));
const TESTHUB_BIN = resolve(
  process.env.QUORBLE_DESKTOP_TESTHUB_BIN ?? join(dirname(DEFAULT_BIN), 'quorble-desktop-testhub'),
);
const release = testRelease(TESTHUB_BIN);

const MANIFEST = /^GET \/desktop\/prod\/latest\.json 200$/;
const PACKAGE = /^GET \/packages\/[^/]+\/quorble-desktop 200$/;
const PROGRESS_REPORT = /^GET \/progress-seen\?percent=(\d+)&fill=([\d.]+) /;
// The bar's filled part never shrinks below this, even at 0 %.
const MIN_FILL_PERCENT = 4;
const INSTALL_TIMEOUT_MS = 120_000;
// The first silent check runs four seconds after the client mounts; a loaded machine may take longer.
const SILENT_CHECK_TIMEOUT_MS = 60_000;

// Reports each percentage the dialog shows to the update host, whose request log outlives the page
// (the page ends with the old program as soon as the update is installed).
const REPORT_PROGRESS = `
  const [port] = arguments;
  let last = null;
  new MutationObserver(() => {
    const text = document.querySelector('[data-testid="update-progress-percent"]')?.textContent;
    const fill = document.querySelector('[data-testid="update-progress-fill"]')?.style.width;
    const percent = text ? parseInt(text, 10) : NaN;
    if (Number.isNaN(percent) || percent === last) return;
    last = percent;
    const query = 'percent=' + percent + '&fill=' + parseFloat(fill);
    fetch('http://127.0.0.1:' + port + '/progress-seen?' + query, { mode: 'no-cors' }).catch(() => {});
  }).observe(document.body, { subtree: true, childList: true, characterData: true });`;

const sha256 = async (file) => createHash('sha256').update(await readFile(file)).digest('hex');

/** Processes whose executable is `file` (the relaunched program is no child of ours). */
function processesOf(file) {
  return findProcesses(async (pid) => (await readlink(`/proc/${pid}/exe`)) === file);
}

describe('updating the desktop program', { timeout: 600_000, skip: release ? false : 'the test builds have no update key (minisign was missing when they were configured)' }, () => {
  const suiteCleanup = new Cleanup();
  // What one case started (its program, the update hosts on the fixed port) ends with the case.
  let cleanup;
  let display;

  before(async () => {
    display = await startDisplay(suiteCleanup);
    await startStandInService(suiteCleanup);
  });
  afterEach(() => cleanup?.run());
  after(() => suiteCleanup.run());

  /**
   * A copy of the current test build in a directory of its own, run and signed in, whose scheduled
   * silent check has found nothing: what it is offered next, only the test's own calls act on.
   */
  async function runQuietly() {
    cleanup = new Cleanup();
    const dir = await mkdtemp(join(tmpdir(), 'quorble-install-'));
    const installed = join(dir, 'quorble-desktop');
    cleanup.add(() => rm(dir, { recursive: true, force: true }));
    await copyFile(TESTHUB_BIN, installed);
    await chmod(installed, 0o755);

    // Nothing to offer yet: the scheduled silent check would install at once, without asking.
    const idle = await startUpdateHost(cleanup, release, { version: release.currentVersion });
    const quorble = await launchQuorble(display, cleanup, { binary: installed });
    // Whatever runs from the copy at the end (the relaunched program above all) ends with the test,
    // before the data directories it shares with the first program are removed.
    cleanup.add(async () => {
      for (const pid of await processesOf(installed)) await stopProcess(pid, { group: true });
    });
    const page = new Page(quorble);
    await signIn(quorble, page);
    // Every page load schedules a silent check seconds later: the last load's must have asked the idle
    // host, or it would find the offered update itself and install it without asking. Counted once the
    // load is done, when an earlier page's check has long been answered and this one's is still due.
    const checks = () => idle.requests().filter((line) => MANIFEST.test(line)).length;
    await quorble.navigate('quorble://app/profile');
    const checksBefore = checks();
    await quorble.clientReady();
    await waitFor('the silent update check', () => checks() > checksBefore, { timeoutMs: SILENT_CHECK_TIMEOUT_MS });
    await idle.stop();
    return { dir, installed, quorble, page };
  }

  /** The copy of runQuietly with an update on offer, installing it. */
  async function offerUpdate({ tamper }) {
    const { dir, installed, quorble, page } = await runQuietly();

    const host = await startUpdateHost(cleanup, release, {
      version: release.nextVersion,
      packageFile: release.nextPackage,
      tamper,
    });
    await page.click('[data-testid="profile-check-updates"]');
    await waitFor('the dialog to ask', async () =>
      (await quorble.execute(`return document.querySelector('[data-testid="update-dialog"]')?.dataset.mode ?? null;`)) ===
      'available',
    );
    assert.match(await page.text('[data-testid="update-dialog"]'), new RegExp(release.nextVersion.replaceAll('.', '\\.')));
    await quorble.execute(REPORT_PROGRESS, [release.port]);
    await page.click('[data-testid="update-now"]');
    return { dir, installed, quorble, page, host };
  }

  it('asks, shows the progress, replaces the program with the signed new build and starts it', async () => {
    assert.notEqual(release.nextVersion, release.currentVersion);
    const { installed, quorble, host } = await offerUpdate({ tamper: false });

    await waitFor('the old program to end', () => !quorble.alive(), { timeoutMs: INSTALL_TIMEOUT_MS });
    assert.ok(host.saw(PACKAGE), host.requests().join('\n'));
    const shown = host.requests().flatMap((line) => {
      const match = PROGRESS_REPORT.exec(line);
      return match ? [{ percent: Number(match[1]), fill: Number(match[2]) }] : [];
    });
    const percents = shown.map(({ percent }) => percent);
    assert.ok(percents.length > 1, `percentages shown: ${percents}`);
    // Reports may overtake each other on their way to the host: only the highest counts.
    assert.equal(Math.max(...percents), 100);
    assert.ok(shown.every(({ percent, fill }) => fill === Math.max(MIN_FILL_PERCENT, percent)), JSON.stringify(shown));

    // The file at the program's path is now the new build, and it runs.
    assert.equal(await sha256(installed), await sha256(release.nextPackage));
    const [relaunched] = await waitFor('the new version to start', async () => {
      const pids = (await processesOf(installed)).filter((pid) => pid !== quorble.pid);
      return pids.length > 0 ? pids : undefined;
    });
    const windows = await waitFor('the new version to show its window', async () => {
      const ids = [];
      for (const id of await display.tools.visibleMainWindows()) {
        if ((await display.tools.windowPid(id)) === relaunched) ids.push(id);
      }
      return ids.length > 0 ? ids : undefined;
    });
    assert.equal(windows.length, 1);
  });

  it('refuses a package that does not match its signature and leaves the program as it was', async () => {
    const before = await sha256(TESTHUB_BIN);
    const { dir, installed, quorble, page, host } = await offerUpdate({ tamper: true });

    await waitFor(
      'the dialog to report the failure',
      async () =>
        (await quorble.execute(`return document.querySelector('[data-testid="update-dialog"]')?.dataset.mode ?? null;`)) ===
        'error',
      { timeoutMs: INSTALL_TIMEOUT_MS },
    );
    assert.ok(host.saw(PACKAGE));
    const text = await page.text('[data-testid="update-dialog"]');
    assert.match(text, /^Update failed/);
    assert.match(text, /signature does not match the package/);
    assert.equal(quorble.alive(), true);
    assert.equal(await sha256(installed), before);
    assert.deepEqual(await readdir(dir), ['quorble-desktop']);
  });

  it('refuses correctly signed packages of another version or platform, and a redirect to http', async () => {
    const { dir, installed, quorble } = await runQuietly();
    const before = await sha256(installed);
    const platform = release.platform ?? 'linux-x86_64';
    const signedAs = (version, forPlatform = platform) =>
      `update refused: the package is signed as "quorble-desktop ${version} ${forPlatform}", not as "quorble-desktop ${release.nextVersion} ${platform}"`;
    const cases = [
      { name: 'an older release offered under the new number', host: { signedAs: '0.9.0' }, refused: signedAs('0.9.0') },
      {
        name: 'the running release offered under the new number',
        host: { signedAs: release.currentVersion },
        refused: signedAs(release.currentVersion),
      },
      {
        name: 'the new release of another platform',
        host: { signedFor: 'windows-x86_64' },
        refused: signedAs(release.nextVersion, 'windows-x86_64'),
      },
      {
        // A documentation address (TEST-NET-1): refused before anything connects there.
        name: 'a package address that redirects to http',
        host: { packageRedirect: 'http://192.0.2.1/quorble-desktop' },
        refused: /^update download failed: refused a redirect from http:\/\/127\.0\.0\.1:\d+\/packages\/[^ ]+ to http:\/\/192\.0\.2\.1\/quorble-desktop: only https may lead to https$/,
      },
      { name: 'an older release under its own number', host: { version: '0.9.0' }, offered: null },
      { name: 'the running release under its own number', host: { version: release.currentVersion }, offered: null },
    ];
    for (const c of cases) {
      const host = await startUpdateHost(cleanup, release, { version: release.nextVersion, ...c.host });
      const checked = await quorble.invoke('updater.check');
      assert.equal(checked.ok, true, `${c.name}: ${JSON.stringify(checked)}`);
      let outcome;
      if (c.offered === null) {
        assert.equal(checked.value, null, c.name);
        outcome = 'not offered';
      } else {
        assert.equal(checked.value?.version, release.nextVersion, c.name);
        const installing = await quorble.invoke('updater.download_and_install');
        assert.equal(installing.ok, false, c.name);
        if (typeof c.refused === 'string') assert.equal(installing.error, c.refused, c.name);
        else assert.match(installing.error, c.refused, c.name);
        // Refused before the download: the package was never asked for, except to see its redirect.
        assert.equal(host.saw(PACKAGE), false, c.name);
        outcome = installing.error;
      }
      console.log(`update measurement: ${c.name}: ${outcome}`);
      await host.stop();
      assert.equal(await sha256(installed), before, c.name);
      assert.deepEqual(await readdir(dir), ['quorble-desktop'], c.name);
    }
    assert.equal(quorble.alive(), true);
  });
});
