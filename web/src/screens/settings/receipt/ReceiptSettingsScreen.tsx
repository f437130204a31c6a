import './receipt-settings.css';

import { Gem, ReceiptText } from 'lucide-react';
import { useCallback, useEffect, useId, useState } from 'react';

import { call, errorText } from '../../../lib/api';
import type { ReceiptPrefsPatch } from '../../../lib/contract/index.gen';
import { FieldErrorScope, FormErrorLine, useFieldErrors } from '../../../lib/fieldErrors';
import { useOp } from '../../../lib/useCore';
import { useT } from '../../../shell/i18n';
import { Choice } from '../../../ui/Choice';
import { Card } from '../business/Card';
import { SavedText } from '../business/SavedText';
import { SettingsPage } from '../SettingsPage';

type JewelleryDesign = 'pro' | 'classic';

// Settings → Receipt & printing: the words on every slip, the UPI QR and
// the jewellery bill's layout. Each change is stored as soon as it is made;
// what the screen shows is what the core then holds.
export function ReceiptSettingsScreen() {
  const t = useT();
  const style = useOp('receiptStyle');
  const refusals = useFieldErrors<HTMLDivElement>();
  const { show, clear } = refusals;
  const qrHintId = useId();
  // A switch or choice shows what was picked while the core stores it, and
  // goes back to what the core holds once it answers (or refuses).
  const [pending, setPending] = useState<ReceiptPrefsPatch>({});
  const save = useCallback(
    async (patch: ReceiptPrefsPatch) => {
      setPending((p) => ({ ...p, ...patch }));
      // A refusal of a text stands under its field; of a switch or a choice,
      // which have no line of their own, in the screen's error line.
      const field = 'title' in patch ? 'title' : 'footer' in patch ? 'footer' : '';
      try {
        await call('setReceiptPrefs', patch);
        clear(field);
      } catch (err: unknown) {
        show(field, errorText(err));
        setPending((p) => without(p, (key) => key in patch));
      }
    },
    [show, clear],
  );
  const held = style.data;
  useEffect(() => {
    if (held) setPending((p) => without(p, (key) => held[key] === p[key]));
  }, [held]);
  const s = held && { ...held, ...pending };
  return (
    <SettingsPage title={t('st_sec_receipt')} titleId="receipt-settings-title" sub={t('rp_sub')}>
      {style.error && !s && (
        <p className="form-error" role="alert">
          {style.error}
        </p>
      )}
      {s && (
        <FieldErrorScope refusal={refusals.refusal}>
          <div className="settings-cards receipt-settings" ref={refusals.rootRef}>
            <Card icon={ReceiptText} title={t('rp_custom')} testId="rp-custom">
              <SavedText name="title" label={t('rp_title')} value={s.title} onSave={(title) => void save({ title })} placeholder={t('rp_title_ph')} maxLength={60} testId="rp-title" />
              <SavedText name="footer" label={t('rp_footer')} value={s.footer} onSave={(footer) => void save({ footer })} placeholder={t('rp_footer_ph')} maxLength={200} testId="rp-footer" />
              <label className="rp-switch">
                <input
                  type="checkbox"
                  role="switch"
                  checked={s.showQR}
                  aria-describedby={qrHintId}
                  onChange={(e) => void save({ showQR: e.target.checked })}
                  data-testid="rp-show-qr"
                />
                <span>{t('rp_show_qr')}</span>
              </label>
              <p className="field-hint" id={qrHintId}>
                {t('rp_show_qr_hint')}
              </p>
            </Card>
            <Card icon={Gem} title={t('rp_jewellery')} testId="rp-jewellery">
              <Choice<JewelleryDesign>
                label={t('rp_jewellery')}
                items={[
                  { key: 'pro', label: t('rp_design_pro') },
                  { key: 'classic', label: t('rp_design_classic') },
                ]}
                selected={s.jewelleryDesign === 'classic' ? 'classic' : 'pro'}
                onSelect={(jewelleryDesign) => void save({ jewelleryDesign })}
                testId="rp-design"
              />
              <p className="muted rp-note">{t('rp_design_note')}</p>
            </Card>
            <FormErrorLine message={refusals.looseError} testId="rp-error" />
          </div>
        </FieldErrorScope>
      )}
    </SettingsPage>
  );
}

function without(patch: ReceiptPrefsPatch, drop: (key: keyof ReceiptPrefsPatch) => boolean): ReceiptPrefsPatch {
  const kept: ReceiptPrefsPatch = {};
  for (const key of Object.keys(patch) as (keyof ReceiptPrefsPatch)[]) if (!drop(key)) Object.assign(kept, { [key]: patch[key] });
  return kept;
}
