import { useRef, type KeyboardEvent } from 'react';

export interface TabItem<K extends string> {
  key: K;
  label: string;
}

interface Props<K extends string> {
  // Prefix for the tab and panel ids: tab `${idBase}-tab-${key}`, panel `${idBase}-panel-${key}`.
  idBase: string;
  label: string;
  items: readonly TabItem<K>[];
  selected: K;
  onSelect: (key: K) => void;
}

export function tabPanelId(idBase: string, key: string): string {
  return `${idBase}-panel-${key}`;
}
export function tabId(idBase: string, key: string): string {
  return `${idBase}-tab-${key}`;
}

// A row of tabs: Tab enters the row at the selected tab, the arrow keys,
// Home and End move between tabs and select them.
export function Tabs<K extends string>({ idBase, label, items, selected, onSelect }: Props<K>) {
  const refs = useRef(new Map<K, HTMLButtonElement>());
  const move = (e: KeyboardEvent<HTMLDivElement>) => {
    const at = items.findIndex((i) => i.key === selected);
    let next = -1;
    if (e.key === 'ArrowRight') next = (at + 1) % items.length;
    else if (e.key === 'ArrowLeft') next = (at - 1 + items.length) % items.length;
    else if (e.key === 'Home') next = 0;
    else if (e.key === 'End') next = items.length - 1;
    const item = next >= 0 ? items[next] : undefined;
    if (!item) return;
    e.preventDefault();
    onSelect(item.key);
    refs.current.get(item.key)?.focus();
  };
  return (
    <div className="tabs" role="tablist" aria-label={label} onKeyDown={move}>
      {items.map((item) => {
        const on = item.key === selected;
        return (
          <button
            key={item.key}
            ref={(el) => {
              if (el) refs.current.set(item.key, el);
              else refs.current.delete(item.key);
            }}
            type="button"
            role="tab"
            id={tabId(idBase, item.key)}
            aria-selected={on}
            aria-controls={tabPanelId(idBase, item.key)}
            tabIndex={on ? 0 : -1}
            className={`tab${on ? ' is-selected' : ''}`}
            onClick={() => onSelect(item.key)}
          >
            {item.label}
          </button>
        );
      })}
    </div>
  );
}
