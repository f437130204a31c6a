import './components.css';

export interface TileItem {
  key: string;
  label: string;
  value: string | number | undefined;
  danger?: boolean;
}

// A row of headline figures, each a label over its number.
export function Tiles({ items, label, testId }: { items: readonly TileItem[]; label: string; testId?: string }) {
  return (
    <dl className="ui-tiles" aria-label={label} data-testid={testId}>
      {items.map((i) => (
        <div key={i.key} className={`ui-tile${i.danger ? ' is-danger' : ''}`} data-testid={testId ? `${testId}-${i.key}` : undefined}>
          <dt>{i.label}</dt>
          <dd>{i.value ?? '—'}</dd>
        </div>
      ))}
    </dl>
  );
}
