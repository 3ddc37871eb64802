// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { freshRecord } from '@/model/local-ai/local-models';
import { renderScreen } from '@/test/render';
import { DownloadFailure } from './DownloadFailure';

const failed = (reason: string | null) => ({ ...freshRecord(10, 'error'), error: 'Download failed', reason });

describe('a failed download on a card', () => {
  it('shows the reason under the failure, in words for a known case', async () => {
    const view = await renderScreen(<DownloadFailure record={failed('write error: No space left on device')} testId="e" />);
    expect(view.byTestId('e').textContent).toBe('Download failed');
    expect(view.byTestId('e-reason').textContent).toBe('The disk is full.');
  });

  it('shows an unknown reason as text, never as markup', async () => {
    const view = await renderScreen(<DownloadFailure record={failed('<img src=x onerror="alert(1)">')} testId="e" />);
    expect(view.byTestId('e-reason').textContent).toBe('<img src=x onerror="alert(1)">');
    expect(view.q('img')).toBeNull();
  });

  it('shows no reason line when the host gave none', async () => {
    const view = await renderScreen(<DownloadFailure record={failed(null)} testId="e" />);
    expect(view.q('[data-testid="e-reason"]')).toBeNull();
  });
});
