// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from 'vitest';
import { installHost, uninstallHost } from '@/test/fake-host';
import { renderScreen } from '@/test/render';
import { HostStatus } from './HostStatus';

afterEach(() => {
  uninstallHost();
});

async function renderStatus() {
  const view = await renderScreen(<HostStatus />);
  return {
    status: view.q('[data-testid="host-status"]'),
    version: view.q('[data-testid="host-version"]'),
  };
}

function hostWith(getVersion: () => Promise<string>) {
  installHost({ app: { getVersion } });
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
