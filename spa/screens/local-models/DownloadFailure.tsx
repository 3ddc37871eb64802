import { useTranslation } from 'react-i18next';
import { downloadFailureReason } from '@/model/local-ai/catalog';
import type { DownloadRecord } from '@/model/local-ai/local-models';

/** A failed download's text and, under it, why it failed when the host said. */
export function DownloadFailure({ record, testId }: { record: DownloadRecord; testId?: string }) {
  // Subscribed so that the reason follows a change of language.
  useTranslation();
  if (record.status !== 'error' || record.error === null) return null;
  return (
    <div className="lm-failure">
      <p className="lm-error" data-testid={testId}>
        {record.error}
      </p>
      {record.reason !== null && (
        <p className="lm-error-reason" data-testid={testId && `${testId}-reason`}>
          {downloadFailureReason(record.reason)}
        </p>
      )}
    </div>
  );
}
