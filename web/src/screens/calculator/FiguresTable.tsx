import type { Translate } from '../../shell/i18n';
import { Money } from '../../ui/Money';
import type { BillView } from './figures';
import type { GstSettings } from './model';

interface Props {
  t: Translate;
  bill: BillView | undefined;
  settings: GstSettings;
  // The first row's name: the bill's subtotal, or the amount on the pad.
  firstLabel: string;
}

// The bill as the core worked it out: before discount, after, the GST and
// what the customer pays.
export function FiguresTable({ t, bill, settings, firstLabel }: Props) {
  const inside = settings.mode === 'incl';
  const row = (id: string, label: string, value: number | undefined, strong = false) => (
    <div className={`figure-row${strong ? ' is-total' : ''}`} key={id}>
      <dt>{label}</dt>
      <dd>
        <Money value={value} testId={`fig-${id}`} />
      </dd>
    </div>
  );
  return (
    <dl className="figures" data-testid="figures">
      {row('subtotal', firstLabel, bill?.subtotal)}
      {row('discount', t('ca_discount_given'), bill?.discount)}
      {/* With GST inside, what is left after the discount already holds the tax. */}
      {inside && row('after-discount', t('ca_after_discount'), bill?.total)}
      {row('taxable', t('ca_taxable'), bill?.taxable)}
      {row('gst', t('ca_gst_at', { rate: bill ? String(bill.rate) : '…' }), bill?.tax)}
      {settings.split === 'intra' ? (
        <>
          {row('cgst', t('ca_cgst'), bill?.cgst)}
          {row('sgst', t('ca_sgst'), bill?.sgst)}
        </>
      ) : (
        row('igst', t('ca_igst'), bill?.igst)
      )}
      {row('total', t('ca_customer_pays'), bill?.total, true)}
    </dl>
  );
}
