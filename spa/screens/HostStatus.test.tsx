// @vitest-environment happy-dom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { QuorbleBridge } from '../lib/desktop-bridge';
import { HostStatus } from './HostStatus';

let root: Root | undefined;
let container: HTMLElement;

beforeAll(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
});

afterEach(() => {
  act(() => root?.unmount());
  root = undefined;
  container?.remove();
  delete window.__QUORBLE__;
  delete window.__QUORBLE_INTERNALS__;
});

async function renderStatus() {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  await act(async () => root!.render(<HostStatus />));
  return {
    status: container.querySelector('[data-testid="host-status"]'),
    version: container.querySelector('[data-testid="host-version"]'),
  };
}

function hostWith(getVersion: () => Promise<string>) {
  window.__QUORBLE_INTERNALS__ = undefined;
  window.__QUORBLE__ = { app: { getVersion } } as unknown as QuorbleBridge;
}

describe('HostStatus', () => {
  it('in a browser: says so and shows no host version', async () => {
    const { status, version } = await renderStatus();
    expect(status?.getAttribute('data-host')).toBe('browser');
    expect(status?.textContent).toBe('Running in a browser');
    expect(version).toBeNull();
  });

  it('in the desktop host: says so and shows the version the host reports', async () => {
    hostWith(async () => '0.9.3');
    const { status, version } = await renderStatus();
    expect(status?.getAttribute('data-host')).toBe('desktop');
    expect(status?.textContent).toBe('Running in the Quorble desktop host');
    expect(version?.textContent).toBe('0.9.3');
  });

  it('in the desktop host whose version call fails: still renders, without a version', async () => {
    hostWith(() => Promise.reject('app.version not allowed'));
    const { status, version } = await renderStatus();
    expect(status?.getAttribute('data-host')).toBe('desktop');
    expect(version).toBeNull();
  });
});
