import { Link, useLocation } from 'react-router-dom';

export function NotFoundScreen() {
  const { pathname } = useLocation();
  return (
    <section className="placeholder" data-testid="not-found-screen">
      <h1>Page not found</h1>
      <p>
        Nothing lives at <code>{pathname}</code>.
      </p>
      <Link to="/">Back to the start</Link>
    </section>
  );
}
