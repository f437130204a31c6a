import type { DiscountKind, GstMode, GstSplit } from '../../lib/contract/index.gen';
import type { Translate } from '../../shell/i18n';
import { Choice } from '../../ui/Choice';
import { DecimalField } from '../../ui/Field';
import { SLABS, type GstSettings, type Slab } from './model';

interface Props {
  t: Translate;
  settings: GstSettings;
  onChange: (next: GstSettings) => void;
}

// Slab, inclusive or on top, same or other state, and the discount taken before GST.
export function GstPanel({ t, settings, onChange }: Props) {
  const set = (patch: Partial<GstSettings>) => onChange({ ...settings, ...patch });
  const slabKey = (s: Slab) => String(s) as `${Slab}`;
  return (
    <section className="panel gst-panel" aria-label={t('ca_gst_discount')}>
      <div className="gst-row">
        <span className="gst-row-label">
          {t('ca_gst_slab')}
        </span>
        <Choice
          label={t('ca_gst_slab')}
          testId="gst-slabs"
          items={SLABS.map((s) => ({ key: slabKey(s), label: `${s}%` }))}
          selected={settings.otherSlab === '' ? slabKey(settings.slab) : null}
          onSelect={(k) => set({ slab: Number(k) as Slab, otherSlab: '' })}
        />
      </div>
      <DecimalField
        label={t('ca_other_slab')}
        unit="%"
        value={settings.otherSlab}
        testId="gst-other-slab"
        onChange={(otherSlab) => set({ otherSlab })}
      />
      <Choice<GstMode>
        label={t('ca_gst_mode')}
        testId="gst-mode"
        items={[
          { key: 'excl', label: t('ca_gst_on_top') },
          { key: 'incl', label: t('ca_gst_in') },
        ]}
        selected={settings.mode}
        onSelect={(mode) => set({ mode })}
      />
      <Choice<GstSplit>
        label={t('ca_gst_split')}
        testId="gst-split"
        items={[
          { key: 'intra', label: t('ca_same_state') },
          { key: 'inter', label: t('ca_other_state') },
        ]}
        selected={settings.split}
        onSelect={(split) => set({ split })}
      />
      <div className="gst-row">
        <span className="gst-row-label">{t('ca_discount_value')}</span>
        <div className="discount-row">
          <Choice<DiscountKind>
            label={t('ca_discount_kind')}
            testId="discount-kind"
            items={[
              { key: 'flat', label: t('ca_flat_amount') },
              { key: 'pct', label: t('ca_percent') },
            ]}
            selected={settings.discountKind}
            onSelect={(discountKind) => set({ discountKind })}
          />
          <DecimalField
            label={t('ca_discount_value')}
            hideLabel
            unit={settings.discountKind === 'pct' ? '%' : '₹'}
            value={settings.discountText}
            testId="discount-value"
            onChange={(discountText) => set({ discountText })}
          />
        </div>
        <p className="field-hint">{t('ca_discount_hint')}</p>
      </div>
    </section>
  );
}
