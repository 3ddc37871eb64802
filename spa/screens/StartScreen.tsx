import { useEffect, useState } from 'react';
import { getHostBridge, isDesktopHost } from '../lib/desktop-bridge';

export function StartScreen() {
  const [desktop] = useState(isDesktopHost);
  const [version, setVersion] = useState<string>();

  useEffect(() => {
    const bridge = getHostBridge();
    if (!bridge) return;
    let current = true;
    // Promise.resolve().then also catches a bridge that throws instead of rejecting.
    Promise.resolve()
      .then(() => bridge.app.getVersion())
      .then(
        (v) => {
          if (current) setVersion(v);
        },
        // The version line is informative only; without it the page stays usable.
        () => undefined,
      );
    return () => {
      current = false;
    };
  }, []);

  return (
    <section className="start">
      <h1 className="start__title">Quorble</h1>
      <p className="start__host" data-testid="host-status" data-host={desktop ? 'desktop' : 'browser'}>
        {desktop ? 'Running in the Quorble desktop host' : 'Running in a browser'}
      </p>
      {version !== undefined && (
        <p className="start__version">
          Version <span data-testid="host-version">{version}</span>
        </p>
      )}
    </section>
  );
}
