import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it, vi } from 'vitest';
import { fakeHost } from '@/test/fake-host';
import { DESKTOP_COMMAND_KEYS, desktopInvoker } from './commands';

/** The host's command table: name → argument keys, from the table's declarations. */
function hostCommandTable(): Record<string, string[]> {
  const source = readFileSync(resolve(import.meta.dirname, '../../src/app/desktop_commands.cpp'), 'utf8');
  const table: Record<string, string[]> = {};
  for (const [, name, args] of source.matchAll(/table\.add\(\{\s*"(\w+)",\s*\{([^}]*)\}/g)) {
    table[name!] = [...args!.matchAll(/(?:required|optional)_\w+\("(\w+)"/g)].map((m) => m[1]!);
  }
  return table;
}

describe('desktop commands', () => {
  it('the client knows exactly the host table’s commands, with the same argument keys', () => {
    const host = hostCommandTable();
    expect(Object.keys(host).length).toBeGreaterThan(10);
    expect(Object.fromEntries(Object.entries(DESKTOP_COMMAND_KEYS).map(([name, keys]) => [name, [...keys].sort()]))).toEqual(
      Object.fromEntries(Object.entries(host).map(([name, keys]) => [name, keys.sort()])),
    );
  });

  it('without the host the caller’s own failure comes back and nothing is sent', async () => {
    const { bridge, calls } = fakeHost({ tts_stop: () => null });
    const missing = new Error('needs the desktop app');
    const getBridge = vi.fn(() => undefined);
    const invoke = desktopInvoker(getBridge, () => missing);
    await expect(invoke('tts_stop')).rejects.toBe(missing);
    expect(calls).toEqual([]);

    // The bridge is looked up again at every call: one defined later is used.
    getBridge.mockReturnValue(bridge as never);
    await expect(invoke('tts_speak', { text: 'hi', rate: 0, lang: null })).rejects.toBe('command tts_speak not found');
    await expect(invoke('tts_stop')).resolves.toBeNull();
    expect(calls).toEqual([
      { name: 'tts_speak', args: { text: 'hi', rate: 0, lang: null } },
      { name: 'tts_stop', args: {} },
    ]);
  });
});
