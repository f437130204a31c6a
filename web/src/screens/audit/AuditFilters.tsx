import { RotateCcw, SlidersHorizontal, X } from 'lucide-react';
import { useState } from 'react';

import type { AuditActorType, AuditOutcome, AuditRange } from '../../lib/contract/index.gen';
import type { Translate } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { Chips } from '../../ui/Chips';
import { SearchField } from '../../ui/SearchField';
import { SelectField } from '../../ui/SelectField';
import { ACTOR_TYPES, MODULE_CHIPS, OUTCOMES, RANGES, actorKey, outcomeKey, type AuditScreenFilter } from './model';

interface Props {
  t: Translate;
  filter: AuditScreenFilter;
  // The number on "Filters", from the core.
  filterCount: number;
  onChange: (patch: Partial<AuditScreenFilter>) => void;
  onReset: () => void;
}

export function AuditFilters({ t, filter, filterCount, onChange, onReset }: Props) {
  const [open, setOpen] = useState(filterCount > 0);
  return (
    <div className="aud-filters">
      <Chips
        label={t('aud_modules')}
        items={MODULE_CHIPS.map((m) => ({ key: m, label: t(`aud_mod_${m}`) }))}
        selected={filter.module}
        onSelect={(module) => onChange({ module })}
        testId="aud-modules"
      />
      <div className="aud-filter-row">
        <SearchField
          className="aud-search"
          label={t('aud_search')}
          value={filter.search}
          placeholder={t('aud_search_placeholder')}
          onChange={(search) => onChange({ search })}
          testId="aud-search"
        />
        <Button
          icon={<SlidersHorizontal size={16} aria-hidden="true" />}
          aria-expanded={open}
          onClick={() => setOpen((o) => !o)}
          data-testid="aud-filters-toggle"
        >
          {t('aud_filters')}
          {filterCount > 0 && <span className="aud-filter-count">{filterCount}</span>}
        </Button>
        <Button variant="ghost" icon={<RotateCcw size={16} aria-hidden="true" />} onClick={onReset} data-testid="aud-reset">
          {t('aud_reset')}
        </Button>
      </div>
      {open && (
        <div className="aud-selects" data-testid="aud-selects">
          <SelectField
            label={t('aud_actor_type')}
            value={filter.actorType}
            options={[{ value: '', label: t('aud_actor_all') }, ...ACTOR_TYPES.map((a) => ({ value: a, label: t(actorKey(a)) }))]}
            onChange={(v) => onChange({ actorType: v as AuditActorType | '' })}
            testId="aud-actor"
          />
          <SelectField
            label={t('aud_outcome')}
            value={filter.outcome}
            options={[{ value: '', label: t('aud_outcome_all') }, ...OUTCOMES.map((o) => ({ value: o, label: t(outcomeKey(o)) }))]}
            onChange={(v) => onChange({ outcome: v as AuditOutcome | '' })}
            testId="aud-outcome"
          />
          <SelectField
            label={t('aud_range')}
            value={filter.range}
            options={RANGES.map((r) => ({ value: r, label: t(`aud_range_${r}`) }))}
            onChange={(v) => onChange({ range: v as AuditRange })}
            testId="aud-range"
          />
        </div>
      )}
      {filter.trace && (
        <div className="aud-trace" data-testid="aud-trace">
          <span>{t('aud_trace_on', { id: filter.trace })}</span>
          <button type="button" className="icon-button" aria-label={t('aud_trace_clear')} onClick={() => onChange({ trace: null })}>
            <X size={16} aria-hidden="true" />
          </button>
        </div>
      )}
    </div>
  );
}
