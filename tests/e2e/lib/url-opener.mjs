// The stand-in URL opener (url-opener/xdg-open) placed first on the program's PATH: what the program
// hands to the system browser is recorded instead of opened.

import { readFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const OPENER_DIR = resolve(dirname(fileURLToPath(import.meta.url)), '../url-opener');

/** For a program on `dirs` (from privateDirs): the environment to launch it with, and what it opened. */
export function urlOpener(dirs) {
  const record = join(dirs.runtime, 'opened-urls');
  return {
    env: { PATH: `${OPENER_DIR}:${process.env.PATH}`, QUORBLE_TEST_OPENED_URLS: record },
    async opened() {
      try {
        return (await readFile(record, 'utf8')).split('\n').filter(Boolean);
      } catch (error) {
        if (error.code === 'ENOENT') return [];
        throw error;
      }
    },
  };
}
