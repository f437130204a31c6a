import { BookUser, ChevronRight } from 'lucide-react';

import { useT } from '../../shell/i18n';
import { EmptyState } from '../../ui/EmptyState';
import { SearchField } from '../../ui/SearchField';
import { useInrTexts, type KhataParty, type KhataView } from './model';

interface Props {
  view: KhataView | undefined;
  search: string;
  onSearch: (text: string) => void;
  onOpen: (key: string) => void;
}

// Every party with what it owes, highest first (the core sorts and filters).
export function PartyList({ view, search, onSearch, onOpen }: Props) {
  const t = useT();
  const parties = view?.parties ?? [];
  const texts = useInrTexts([view?.totalDue ?? 0, ...parties.flatMap((p) => [p.due, p.creditLimit ?? 0])]);
  return (
    <div className="kt-list" data-testid="kt-parties">
      <div className="kt-list-head">
        <SearchField className="kt-search" label={t('kt_search')} placeholder={t('kt_search')} value={search} onChange={onSearch} testId="kt-search" />
        {view && (
          <p className="kt-total" data-testid="kt-total-due">
            {t('kt_total_due', { sum: texts?.[0] ?? '' })}
          </p>
        )}
      </div>
      {view && parties.length === 0 ? (
        search.trim() ? (
          <EmptyState title={t('kt_no_match')} />
        ) : (
          <EmptyState icon={<BookUser size={28} strokeWidth={1.5} />} title={t('kt_empty')} hint={t('kt_empty_hint')} />
        )
      ) : (
        <ul className="list-rows">
          {parties.map((p, i) => (
            <li key={p.key}>
              <button type="button" className="list-row" onClick={() => onOpen(p.key)} data-testid="kt-party-row" data-key={p.key}>
                <span className="list-row-who">
                  <strong>{p.name}</strong>
                  <span className="muted">{partyLine(t, p, texts?.[2 + i * 2])}</span>
                </span>
                <span className={`money list-row-amount${p.due > 0 ? '' : ' is-settled'}`} data-testid="kt-party-due">
                  {p.due > 0 ? texts?.[1 + i * 2] : t('kt_settled')}
                </span>
                <ChevronRight size={16} aria-hidden="true" className="muted" />
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

// "{phone} · {rate list unless retail} · limit {credit limit}", "No phone" or "Not saved yet".
function partyLine(t: ReturnType<typeof useT>, p: KhataParty, limitText: string | undefined): string {
  if (!p.saved) return t('kt_not_saved');
  const parts = [p.phone || t('kt_no_phone')];
  if (p.tier && p.tier !== 'retail') parts.push(t(`kt_tier_${p.tier}`));
  if (p.creditLimit !== undefined && p.creditLimit !== null && limitText) parts.push(t('kt_limit', { amount: limitText }));
  return parts.join(' · ');
}
