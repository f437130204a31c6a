import './components.css';

export interface ChipItem<K extends string> {
  key: K;
  label: string;
  // A count shown after the label.
  count?: number;
}

interface Props<K extends string> {
  label: string;
  items: readonly ChipItem<K>[];
  selected: K;
  onSelect: (key: K) => void;
  testId?: string;
}

// A row of filter chips; one is chosen at a time. Each chip is a Tab stop
// with its state announced.
export function Chips<K extends string>({ label, items, selected, onSelect, testId }: Props<K>) {
  return (
    <div className="ui-chips" role="group" aria-label={label} data-testid={testId}>
      {items.map((item) => {
        const on = item.key === selected;
        return (
          <button
            key={item.key}
            type="button"
            className={`ui-chip${on ? ' is-selected' : ''}`}
            aria-pressed={on}
            onClick={() => onSelect(item.key)}
          >
            <span>{item.label}</span>
            {item.count !== undefined && <span className="ui-chip-count">{item.count}</span>}
          </button>
        );
      })}
    </div>
  );
}
