import { ClipboardCopy, ListPlus } from 'lucide-react';

import type { Translate } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import type { PadKey } from './entry';
import { usePadBill, usePadDisplay } from './figures';
import { FiguresTable } from './FiguresTable';
import { GstPanel } from './GstPanel';
import { Keypad } from './Keypad';
import type { GstSettings, PadState } from './model';
import { PadDisplay } from './PadDisplay';

interface Props {
  t: Translate;
  pad: PadState;
  settings: GstSettings;
  onSettings: (next: GstSettings) => void;
  onKey: (key: PadKey) => void;
}

export function GstTabPanel({ t, pad, settings, onSettings, onKey }: Props) {
  const display = usePadDisplay(pad.gstText);
  const bill = usePadBill(pad.gstText, settings).data;
  return (
    <div className="calc-grid">
      <div className="calc-pad-column">
        <PadDisplay label={t('ca_gst_pad_label')} text={display} rupee />
        <Keypad
          label={t('ca_keypad')}
          addLabel={t('ca_key_save')}
          actionLabel={t('ca_copy')}
          backLabel={t('kp_backspace')}
          clearLabel={t('ca_key_clear')}
          keysHint={t('ca_keys_hint', { add: t('ca_key_save'), action: t('ca_copy') })}
          onKey={onKey}
        />
      </div>
      <div className="calc-side-column">
        <section className="panel" aria-label={t('ca_the_bill')}>
          <FiguresTable t={t} bill={bill} settings={settings} firstLabel={t('ca_amount_entered')} />
          <div className="panel-actions">
            <Button variant="primary" icon={<ListPlus size={18} aria-hidden="true" />} onClick={() => onKey('add')}>
              {t('ca_save_to_tape')}
            </Button>
            <Button icon={<ClipboardCopy size={18} aria-hidden="true" />} onClick={() => onKey('action')}>
              {t('ca_copy_total')}
            </Button>
          </div>
        </section>
        <GstPanel t={t} settings={settings} onChange={onSettings} />
      </div>
    </div>
  );
}
