export interface ChoiceItem<K extends string> {
  key: K;
  label: string;
}

interface Props<K extends string> {
  label: string;
  items: readonly ChoiceItem<K>[];
  // null when none of the items is chosen (another value is typed elsewhere).
  selected: K | null;
  onSelect: (key: K) => void;
  testId?: string;
}

// A small set of mutually exclusive buttons (slabs, modes). Each button is a
// Tab stop with its state announced, so it works the same with or without a mouse.
export function Choice<K extends string>({ label, items, selected, onSelect, testId }: Props<K>) {
  return (
    <div className="choice" role="group" aria-label={label} data-testid={testId}>
      {items.map((item) => (
        <button
          key={item.key}
          type="button"
          className={`choice-item${item.key === selected ? ' is-selected' : ''}`}
          aria-pressed={item.key === selected}
          onClick={() => onSelect(item.key)}
        >
          {item.label}
        </button>
      ))}
    </div>
  );
}
