import { Spinner } from '@/ui';

/** A spinner, with a line of text under it when one is given. */
export function LoadingView({ label }: { label?: string }) {
  return (
    <div className="loading-view" role="status" aria-busy="true" data-testid="loading-view">
      <Spinner size="lg" />
      {label !== undefined && <p className="loading-view__label">{label}</p>}
    </div>
  );
}
