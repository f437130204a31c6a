import { Archive, ArchiveRestore, Pencil, Phone, SlidersVertical, Trash2 } from 'lucide-react';
import { useState } from 'react';

import { call, errorText } from '../../lib/api';
import type { GodownEntry, ItemDetails } from '../../lib/contract/index.gen';
import { Dialog } from '../../shell/Dialog';
import { type Translate, useSay, useT } from '../../shell/i18n';
import { Badge } from '../../ui/Badge';
import { Button } from '../../ui/Button';
import { ConfirmDialog } from '../../ui/ConfirmDialog';
import { BatchesPanel } from './BatchesPanel';
import { ItemGodownsPanel } from './ItemGodownsPanel';
import { marginText, moveKey, statusKey, statusTone, unitKey } from './model';
import { useItemDetails } from './useInventory';

interface Props {
  id: string;
  godowns: readonly GodownEntry[];
  onClose: () => void;
  onEdit: () => void;
  onAdjust: () => void;
  say: (text: string) => void;
}

function Facts({ t, d }: { t: Translate; d: ItemDetails }) {
  const { qty } = useSay();
  const rows: [string, string, string?][] = [
    ['shelf', t('dt_on_shelf'), qty(d.onShelfPacks)],
    ['cost', t('dt_cost_value'), d.costValueText],
    ['margin', t('dt_margin'), marginText(t, d.marginPct)],
    ['price', t('dt_price'), d.priceText],
    ['profit', t('dt_profit_per', { unit: d.item.unit ? t(unitKey(d.item.unit)).toLowerCase() : t('ed_item_word') }), d.profitPerUnitText],
    ['sold', t('dt_value_if_sold'), d.valueIfSoldText],
    ['warn', t('dt_warn_at'), d.warnAt ? qty(d.warnAt) : t('dt_never')],
  ];
  return (
    <dl className="dt-facts" data-testid="dt-facts">
      {rows.map(([key, label, value]) => (
        <div key={key} className="dt-fact" data-testid={`dt-${key}`}>
          <dt>{label}</dt>
          <dd>{value}</dd>
        </div>
      ))}
    </dl>
  );
}

// One item: its figures, batches, godowns, supplier, recent sales and stock history.
export function ItemDetailsDialog({ id, godowns, onClose, onEdit, onAdjust, say }: Props) {
  const { say: saySaid, qty } = useSay();
  const t = useT();
  const details = useItemDetails(id);
  const d = details.data;
  const [confirm, setConfirm] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const archive = async (archived: boolean) => {
    setError(null);
    try {
      await call('archiveProduct', id, archived);
      say(t(archived ? 'dt_archived_toast' : 'dt_restored_toast'));
    } catch (err: unknown) {
      setError(errorText(err));
    }
  };
  const remove = async (): Promise<string | null> => {
    try {
      await call('deleteProduct', id);
      say(t('dt_deleted_toast'));
      onClose();
      return null;
    } catch (err: unknown) {
      return errorText(err);
    }
  };

  const title = d ? d.item.name : t('dt_title');
  return (
    <Dialog title={title} onClose={onClose} className="dt-dialog" testId="dt-dialog">
      <div className="iv-dialog-body dt-body">
        {details.error && (
          <p className="field-error" role="alert">
            {details.error}
          </p>
        )}
        {d === null && <p className="muted">{t('ed_gone')}</p>}
        {d && (
          <>
            <div className="dt-head">
              {d.item.image && <img className="dt-photo" src={d.item.image} alt="" />}
              <div className="dt-head-text">
                <p className="dt-badges">
                  <Badge tone={statusTone(d.status)}>{t(statusKey(d.status))}</Badge>
                  {d.archived && <Badge>{t('iv_archived')}</Badge>}
                  {d.batchTrack && <Badge tone="accent">{t('dt_batches')}</Badge>}
                </p>
                <p className="muted">{[d.item.sku, d.item.barcode, d.item.category].filter(Boolean).join(' · ')}</p>
              </div>
            </div>
            <div className="dt-actions">
              <Button variant="primary" icon={<SlidersVertical size={16} aria-hidden="true" />} onClick={onAdjust} data-testid="dt-adjust">
                {t('dt_adjust')}
              </Button>
              <Button icon={<Pencil size={16} aria-hidden="true" />} onClick={onEdit} data-testid="dt-edit">
                {t('dt_edit')}
              </Button>
              {d.archived ? (
                <Button icon={<ArchiveRestore size={16} aria-hidden="true" />} onClick={() => void archive(false)}>
                  {t('dt_restore')}
                </Button>
              ) : (
                <Button icon={<Archive size={16} aria-hidden="true" />} onClick={() => void archive(true)}>
                  {t('dt_archive')}
                </Button>
              )}
              <Button variant="danger" icon={<Trash2 size={16} aria-hidden="true" />} onClick={() => setConfirm(true)} data-testid="dt-delete">
                {t('dt_delete')}
              </Button>
            </div>
            {error && (
              <p className="field-error" role="alert">
                {error}
              </p>
            )}
            <Facts t={t} d={d} />
            {d.batchTrack && <BatchesPanel t={t} d={d} say={say} />}
            {d.godowns && <ItemGodownsPanel t={t} d={d} godowns={godowns} say={say} />}
            {d.item.supplier && (
              <section className="dt-section">
                <h3 className="dt-heading">{t('dt_supplier')}</h3>
                <p className="dt-supplier">
                  <span>{d.item.supplier}</span>
                  {d.item.supplierPhone && (
                    <a className="button button-ghost" href={`tel:${d.item.supplierPhone.replace(/[^\d+]/g, '')}`}>
                      <Phone size={15} aria-hidden="true" />
                      <span>{d.item.supplierPhone}</span>
                    </a>
                  )}
                </p>
              </section>
            )}
            <section className="dt-section">
              <h3 className="dt-heading">{t('dt_recent_sales')}</h3>
              {d.recentSales.length === 0 ? (
                <p className="muted">{t('dt_no_sales')}</p>
              ) : (
                <>
                  <p className="muted">{t('dt_sold_earned', { qty: d.soldQtyText, amount: d.earnedText })}</p>
                  <ul className="dt-rows">
                    {d.recentSales.map((s) => (
                      <li key={s.saleId}>
                        <span>{s.customer === 'Walk-in' ? t('dt_walk_in') : s.customer}</span>
                        <span className="muted">{s.date}</span>
                        <span className="dt-num">{qty(s.qtyText)}</span>
                        <span className="dt-num money">{s.amountText}</span>
                      </li>
                    ))}
                  </ul>
                </>
              )}
            </section>
            <section className="dt-section">
              <h3 className="dt-heading">{t('dt_history')}</h3>
              {d.history.length === 0 ? (
                <p className="muted">{t('dt_no_history')}</p>
              ) : (
                <ul className="dt-rows dt-history" data-testid="dt-history">
                  {d.history.map((h, i) => (
                    <li key={i}>
                      <span>
                        <span className="dt-move">{t(moveKey(h.reason, h.label))}</span>
                        {h.note && <span className="muted dt-note"> · {saySaid(h.noteSaid, h.note)}</span>}
                      </span>
                      <span className="muted">
                        {h.date} {h.time}
                      </span>
                      <span className={`dt-num${h.delta < 0 ? ' is-minus' : h.delta > 0 ? ' is-plus' : ''}`}>{h.delta === 0 ? '—' : qty(h.deltaText)}</span>
                      <span className="dt-num">→ {qty(h.afterText)}</span>
                    </li>
                  ))}
                </ul>
              )}
              {d.historyCapped && <p className="muted dt-capped">{t('dt_history_capped')}</p>}
            </section>
          </>
        )}
      </div>
      {confirm && d && (
        <ConfirmDialog
          title={t('dt_confirm_delete', { name: d.item.name })}
          confirmLabel={t('dt_delete')}
          onConfirm={remove}
          onClose={() => setConfirm(false)}
          danger
          testId="dt-confirm-delete"
        >
          <p>{t('dt_delete_body')}</p>
        </ConfirmDialog>
      )}
    </Dialog>
  );
}
