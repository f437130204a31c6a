import { ArrowDownUp } from 'lucide-react';

import type { InventoryStatus, InventoryView } from '../../lib/contract/index.gen';
import type { Translate } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { Chips } from '../../ui/Chips';
import { SearchField } from '../../ui/SearchField';
import { SEGMENTS, sortKey, type ListFilter } from './model';

interface Props {
  t: Translate;
  view: InventoryView | undefined;
  filter: ListFilter;
  onChange: (patch: Partial<ListFilter>) => void;
}

const NO_GODOWN = '*';

// Segments, search, sort and the godown and category chips.
export function InventoryToolbar({ t, view, filter, onChange }: Props) {
  const seg = view?.segments;
  const godowns = view?.godowns ?? [];
  const categories = view?.categories ?? [];
  return (
    <div className="iv-toolbar">
      <div className="iv-toolbar-row">
        <Chips<InventoryStatus>
          label={t('iv_segments')}
          items={SEGMENTS.map((s) => ({ key: s, label: t(`iv_seg_${s}`), count: seg?.[s] }))}
          selected={filter.status}
          onSelect={(status) => onChange({ status })}
          testId="iv-segments"
        />
      </div>
      <div className="iv-toolbar-row">
        <SearchField
          className="iv-search"
          label={t('iv_search')}
          value={filter.search}
          placeholder={t('iv_search_placeholder')}
          onChange={(search) => onChange({ search })}
          testId="iv-search"
        />
        <Button
          icon={<ArrowDownUp size={16} aria-hidden="true" />}
          onClick={() => view && onChange({ sort: view.sortNext })}
          title={t('iv_sort_by', { sort: t(sortKey(filter.sort)) })}
          data-testid="iv-sort"
        >
          {t(sortKey(filter.sort))}
        </Button>
      </div>
      {godowns.length > 1 && (
        <Chips
          label={t('iv_godown_chips')}
          items={[{ key: NO_GODOWN, label: t('iv_all_godowns') }, ...godowns.map((g) => ({ key: `g:${g.id}`, label: g.id ? g.name : t('iv_main') }))]}
          selected={filter.godown === null ? NO_GODOWN : `g:${filter.godown}`}
          onSelect={(k) => onChange({ godown: k === NO_GODOWN ? null : k.slice(2) })}
          testId="iv-godown-chips"
        />
      )}
      {categories.length > 0 && (
        <Chips
          label={t('iv_category_chips')}
          items={[{ key: 'all', label: t('iv_all_categories') }, ...categories.map((c) => ({ key: `c:${c}`, label: c }))]}
          selected={filter.category === 'all' ? 'all' : `c:${filter.category}`}
          onSelect={(k) => onChange({ category: k === 'all' ? 'all' : k.slice(2) })}
          testId="iv-category-chips"
        />
      )}
    </div>
  );
}
