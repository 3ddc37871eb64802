import { useParams } from 'react-router-dom';

/** Stands in for a screen that is not built yet; shows which route was reached and its parameters. */
export function PlaceholderScreen({ name }: { name: string }) {
  const params = Object.entries(useParams());
  return (
    <section className="placeholder" data-testid="placeholder-screen" data-route={name}>
      <h1>{name}</h1>
      {params.length > 0 && (
        <dl className="placeholder__params">
          {params.map(([key, value]) => (
            <div key={key}>
              <dt>{key}</dt>
              <dd>{value}</dd>
            </div>
          ))}
        </dl>
      )}
    </section>
  );
}
