import { PackageOpen, SlidersVertical } from 'lucide-react';

import type { InventoryRow, InventoryView } from '../../lib/contract/index.gen';
import { type Translate, useSay } from '../../shell/i18n';
import { Badge } from '../../ui/Badge';
import { Button } from '../../ui/Button';
import { EmptyState } from '../../ui/EmptyState';
import { START_FILTER, marginText, statusKey, statusTone, type ListFilter } from './model';

interface Props {
  t: Translate;
  view: InventoryView | undefined;
  loading: boolean;
  filter: ListFilter;
  selected: ReadonlySet<string>;
  onToggle: (id: string) => void;
  onOpen: (id: string) => void;
  onAdjust: (id: string) => void;
  onAdd: () => void;
  onClearFilters: () => void;
  onMore: () => void;
}

function initials(name: string): string {
  const letters = name
    .trim()
    .split(/\s+/)
    .slice(0, 2)
    .map((w) => [...w][0] ?? '');
  return letters.join('').toUpperCase();
}

function Row({ t, row, checked, onToggle, onOpen, onAdjust }: {
  t: Translate;
  row: InventoryRow;
  checked: boolean;
  onToggle: () => void;
  onOpen: () => void;
  onAdjust: () => void;
}) {
  const { say, qty } = useSay();
  const sub = [row.sku, row.category].filter(Boolean).join(' · ');
  return (
    <li className={`iv-row${checked ? ' is-selected' : ''}`} data-testid="iv-row" data-id={row.id}>
      <input
        type="checkbox"
        className="iv-check"
        checked={checked}
        onChange={onToggle}
        aria-label={t('iv_select_item', { name: row.name })}
      />
      <span className="iv-thumb" aria-hidden="true">
        {row.image ? <img src={row.image} alt="" loading="lazy" /> : initials(row.name)}
      </span>
      <button type="button" className="iv-name" onClick={onOpen} data-testid="iv-row-open">
        <span className="iv-name-text">{row.name}</span>
        {sub && <span className="iv-name-sub muted">{sub}</span>}
      </button>
      <span className="iv-stock" data-testid="iv-row-stock">
        <span className="iv-stock-qty">{row.godownSaid ? say(row.godownSaid, row.godownText ?? '') : qty(row.packsText)}</span>
        <span className="iv-stock-badges">
          <Badge tone={statusTone(row.status)}>{t(statusKey(row.status))}</Badge>
          {row.archived && <Badge>{t('iv_archived')}</Badge>}
        </span>
      </span>
      <span className="iv-money">
        <span className="money">{row.priceText}</span>
        <span className="iv-money-sub muted">{t('iv_value_at_cost', { amount: row.valueText })}</span>
      </span>
      <span className="iv-margin muted" title={t('iv_margin')} data-testid="iv-row-margin">
        {marginText(t, row.marginPct)}
      </span>
      <button type="button" className="icon-button iv-adjust" aria-label={t('iv_adjust_item', { name: row.name })} onClick={onAdjust}>
        <SlidersVertical size={17} aria-hidden="true" />
      </button>
    </li>
  );
}

// The listed items, a page at a time; the core decides which and in what order.
export function InventoryList({ t, view, loading, filter, selected, onToggle, onOpen, onAdjust, onAdd, onClearFilters, onMore }: Props) {
  if (!view) return loading ? <p className="muted">{t('iv_loading')}</p> : null;
  if (view.total === 0) {
    const filtered = JSON.stringify(filter) !== JSON.stringify(START_FILTER);
    return (
      <div className="panel">
        {filtered ? (
          <EmptyState title={t('iv_none_match')} hint={t('iv_none_match_hint')} icon={<PackageOpen size={22} />} testId="iv-empty">
            <Button onClick={onClearFilters}>{t('iv_clear_filters')}</Button>
          </EmptyState>
        ) : (
          <EmptyState title={t('iv_empty')} hint={t('iv_empty_hint')} icon={<PackageOpen size={22} />} testId="iv-empty">
            <Button variant="primary" onClick={onAdd}>
              {t('iv_add')}
            </Button>
          </EmptyState>
        )}
      </div>
    );
  }
  return (
    <div className="panel iv-list-panel">
      <ul className="iv-list" data-testid="iv-list" aria-label={t('iv_list', { n: view.total })}>
        {view.rows.map((row) => (
          <Row
            key={row.id}
            t={t}
            row={row}
            checked={selected.has(row.id)}
            onToggle={() => onToggle(row.id)}
            onOpen={() => onOpen(row.id)}
            onAdjust={() => onAdjust(row.id)}
          />
        ))}
      </ul>
      {view.rows.length < view.total && (
        <div className="iv-more">
          <Button onClick={onMore} data-testid="iv-more">
            {t('iv_show_more', { shown: view.rows.length, total: view.total })}
          </Button>
        </div>
      )}
    </div>
  );
}
