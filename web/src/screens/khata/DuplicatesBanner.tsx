import { Copy } from 'lucide-react';
import { useState } from 'react';

import { call, errorText } from '../../lib/api';
import { calendarDate } from '../../lib/format';
import { Dialog } from '../../shell/Dialog';
import { useLang, useT } from '../../shell/i18n';
import { Badge } from '../../ui/Badge';
import { Button } from '../../ui/Button';
import { ConfirmDialog } from '../../ui/ConfirmDialog';
import { useInr } from '../../ui/Money';
import type { DuplicateCopy, DuplicateGroup } from './model';

interface Props {
  groups: readonly DuplicateGroup[];
  say: (text: string) => void;
}

// A party saved twice shows its udhar twice: the banner says so and opens the merge.
export function DuplicatesBanner({ groups, say }: Props) {
  const t = useT();
  const [open, setOpen] = useState(false);
  const n = groups.length;
  return (
    <>
      <button type="button" className="banner kt-dup-banner" onClick={() => setOpen(true)} data-testid="kt-dup-banner">
        <Copy size={18} aria-hidden="true" />
        <span>
          <strong>{t(n === 1 ? 'kt_dup_one' : 'kt_dup_many', { n })}</strong> {t('kt_dup_tap')}
        </span>
      </button>
      {open && <DuplicatesDialog groups={groups} onClose={() => setOpen(false)} say={say} />}
    </>
  );
}

interface Keeping {
  group: DuplicateGroup;
  kept: DuplicateCopy;
}

function DuplicatesDialog({ groups, onClose, say }: Props & { onClose: () => void }) {
  const t = useT();
  const [lang] = useLang();
  const [keeping, setKeeping] = useState<Keeping | null>(null);
  if (keeping) {
    const others = keeping.group.copies.filter((c) => c.id !== keeping.kept.id);
    const many = others.length > 1;
    const merge = async (): Promise<string | null> => {
      try {
        for (const o of others) await call('mergeContacts', keeping.kept.id, o.id);
        say(t('kt_merged', { n: keeping.group.copies.length, name: keeping.kept.name }));
        setKeeping(null);
        if (groups.length <= 1) onClose();
        return null;
      } catch (err: unknown) {
        return errorText(err);
      }
    };
    return (
      <ConfirmDialog
        title={t(many ? 'kt_keep_title_many' : 'kt_keep_title_one', { name: keeping.kept.name, n: others.length })}
        confirmLabel={t('kt_merge')}
        onConfirm={merge}
        onClose={() => setKeeping(null)}
        testId="kt-merge-confirm"
      >
        <p>
          {t(many ? 'kt_keep_text_many' : 'kt_keep_text_one')} {groups.length > 1 ? t('kt_keep_others_stay') : ''}
          {t('kt_cannot_undo')}
        </p>
      </ConfirmDialog>
    );
  }
  return (
    <Dialog title={t('kt_dup_title')} onClose={onClose} className="kt-dialog" testId="kt-dup-dialog">
      <div className="kt-dialog-body">
        <p className="muted">{t('kt_dup_intro')}</p>
        {groups.map((g) => (
          <section key={g.copies.map((c) => c.id).join(' ')} className="kt-dup-group" data-testid="kt-dup-group">
            <h3 className="kt-dup-name">{t('kt_dup_group', { name: g.name, n: g.copies.length })}</h3>
            <ul className="list-rows">
              {g.copies.map((c) => (
                <li key={c.id} className="list-row" data-testid="kt-dup-copy" data-id={c.id}>
                  <span className="list-row-who">
                    <strong>
                      {c.phone || t('kt_no_phone')} {c.mostDetails && <Badge tone="accent">{t('kt_most_details')}</Badge>}
                    </strong>
                    <span className="muted">{t('kt_saved_on', { date: calendarDate(c.createdDate, lang) })}</span>
                    <span className="muted">
                      <CopyDetails copy={c} />
                    </span>
                  </span>
                  <Button variant="secondary" onClick={() => setKeeping({ group: g, kept: c })} data-testid="kt-keep">
                    {t('kt_keep')}
                  </Button>
                </li>
              ))}
            </ul>
          </section>
        ))}
      </div>
    </Dialog>
  );
}

// A copy's filled fields in words: GSTIN, address, "{tier} rates", "{n}% off"…
function CopyDetails({ copy }: { copy: DuplicateCopy }) {
  const t = useT();
  if (copy.details.length === 0) return <>{t('kt_name_phone_only')}</>;
  return (
    <>
      {copy.details.map((d, i) => (
        <span key={`${d.kind}-${i}`}>
          {i > 0 && ' · '}
          <Detail kind={d.kind} value={d.value} />
        </span>
      ))}
    </>
  );
}

function Detail({ kind, value }: { kind: string; value: string | number }) {
  const t = useT();
  switch (kind) {
    case 'tier':
      return <>{t('kt_detail_tier', { tier: t(`kt_tier_${value}`) })}</>;
    case 'extraDiscount':
      return <>{t('kt_detail_discount', { n: value })}</>;
    case 'creditDays':
      return <>{t('kt_detail_days', { n: value })}</>;
    case 'openingBalance':
      return <OpeningDetail amount={Number(value)} />;
    default:
      return <>{String(value)}</>;
  }
}

function OpeningDetail({ amount }: { amount: number }) {
  const t = useT();
  return <>{t('kt_detail_opening', { amount: useInr(amount) ?? '' })}</>;
}
