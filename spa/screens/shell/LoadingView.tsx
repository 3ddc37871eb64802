/** A spinner, with a line of text under it when one is given. */
export function LoadingView({ label }: { label?: string }) {
  return (
    <div className="loading-view" role="status" aria-busy="true" data-testid="loading-view">
      <span className="loading-view__spinner" aria-hidden="true" />
      {label !== undefined && <p className="loading-view__label">{label}</p>}
    </div>
  );
}
