// The inventory screen's choices as the page keeps them, and the catalogue
// keys of the core's closed sets. Which items are listed, their order and
// every figure come from the core (operation inventoryView).
import type { AdjustKind, InventorySort, InventoryStatus, StockReason, StockStatusKey } from '../../lib/contract/index.gen';
import type { Translate } from '../../shell/i18n';

export const PAGE_SIZE = 100;

export interface ListFilter {
  search: string;
  category: string; // "all" or a category
  status: InventoryStatus;
  sort: InventorySort;
  godown: string | null; // a godown chip ("" is Main), or none
}

export const START_FILTER: ListFilter = { search: '', category: 'all', status: 'all', sort: 'recent', godown: null };

export const SEGMENTS: readonly InventoryStatus[] = ['all', 'low', 'out', 'archived'];

export function statusKey(status: StockStatusKey): string {
  switch (status) {
    case 'ok':
      return 'iv_status_ok';
    case 'low':
      return 'iv_status_low';
    case 'out':
      return 'iv_status_out';
  }
}

export function statusTone(status: StockStatusKey): 'ok' | 'warn' | 'danger' {
  switch (status) {
    case 'ok':
      return 'ok';
    case 'low':
      return 'warn';
    case 'out':
      return 'danger';
  }
}

export function sortKey(sort: InventorySort): string {
  switch (sort) {
    case 'recent':
      return 'iv_sort_recent';
    case 'name':
      return 'iv_sort_name';
    case 'stock':
      return 'iv_sort_stock';
    case 'value':
      return 'iv_sort_value';
    case 'margin':
      return 'iv_sort_margin';
  }
}

export const ADJUST_KINDS: readonly AdjustKind[] = ['purchase', 'wastage', 'adjust', 'return'];

export function adjustKey(kind: AdjustKind): string {
  switch (kind) {
    case 'purchase':
      return 'mv_kind_in';
    case 'wastage':
      return 'mv_kind_wastage';
    case 'adjust':
      return 'mv_kind_correction';
    case 'return':
      return 'mv_kind_returned';
  }
}

// The label of a movement in the stock history. The core marks a godown
// transfer with its own label; every other movement is named by its reason.
export function moveKey(reason: StockReason, label: string): string {
  if (label === 'Godown transfer') return 'dt_move_transfer';
  switch (reason) {
    case 'opening':
      return 'dt_move_opening';
    case 'sale':
      return 'dt_move_sale';
    case 'purchase':
      return 'dt_move_purchase';
    case 'return':
      return 'dt_move_return';
    case 'wastage':
      return 'dt_move_wastage';
    case 'adjust':
      return 'dt_move_adjust';
  }
}

// Unit and group names in the person's language, by the core's unit ids.
export function unitKey(id: string): string {
  return `ed_unit_${id}`;
}
export function groupKey(id: string): string {
  return `ed_group_${id}`;
}

// The one- or many-form of a text with a count ("1 item", "3 items").
export function plural(n: number, one: string, many: string): string {
  return n === 1 ? one : many;
}

// A margin as the core gives it: none (no cost yet) reads as a dash.
export function marginText(t: Translate, pct: number | null): string {
  return pct === null ? '—' : t('iv_margin_pct', { n: pct });
}
