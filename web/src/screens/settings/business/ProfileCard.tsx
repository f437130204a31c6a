import { CircleCheck, CircleX, Store } from 'lucide-react';
import { useEffect, useState } from 'react';

import { call } from '../../../lib/api';
import { useOp } from '../../../lib/useCore';
import type { BusinessSettingsView, GstStatus, GstinVerdict, ProfilePatch } from '../../../lib/contract/index.gen';
import { useSay, useT } from '../../../shell/i18n';
import { Choice } from '../../../ui/Choice';
import { Button } from '../../../ui/Button';
import { takesGstin, typedGstin } from '../../onboarding/wizardModel';
import { Card } from './Card';
import { SavedText } from './SavedText';
import { text } from './useBusinessView';

interface Props {
  view: BusinessSettingsView;
  save: (patch: ProfilePatch) => Promise<boolean>;
}

type Sells = 'products' | 'services' | 'both';
type Mode = 'offline' | 'online' | 'both';

const GST: readonly { key: GstStatus; label: string; sub: string }[] = [
  { key: 'registered', label: 'st_biz_gst_reg', sub: 'st_biz_gst_reg_sub' },
  { key: 'unregistered', label: 'st_biz_gst_unreg', sub: 'st_biz_gst_unreg_sub' },
  { key: 'composition', label: 'st_biz_gst_comp', sub: 'st_biz_gst_comp_sub' },
  { key: 'unsure', label: 'st_biz_gst_unsure', sub: 'st_biz_gst_unsure_sub' },
];

function digits(max: number) {
  return (typed: string) => typed.replace(/\D+/g, '').slice(0, max);
}

// Who the business is and where it is: every field saved as it is edited.
export function ProfileCard({ view, save }: Props) {
  const t = useT();
  const { say } = useSay();
  const p = view.profile;
  const gstStatus = (text(p, 'gstStatus') || 'registered') as GstStatus;
  const mismatch = view.gstinStateMismatch;
  const constants = useOp('profileConstants');

  // The GSTIN is checked as it is typed: a tick or a cross with the check's sentence.
  const [gstinTyped, setGstinTyped] = useState(text(p, 'gstin'));
  const savedGstin = text(p, 'gstin');
  useEffect(() => setGstinTyped(savedGstin), [savedGstin]);
  const [verdict, setVerdict] = useState<GstinVerdict | null>(null);
  useEffect(() => {
    let live = true;
    if (!gstinTyped) {
      setVerdict(null);
      return undefined;
    }
    call('verifyGSTIN', gstinTyped).then(
      (v) => live && setVerdict(v),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [gstinTyped]);

  // Six digits of a PIN code fill the city and state that are still empty.
  const [looking, setLooking] = useState(false);
  const city = text(p, 'city');
  const state = text(p, 'state');
  const pinSaved = async (pin: string) => {
    await save({ pin });
    if (pin.length !== 6 || (city.trim() && state.trim())) return;
    setLooking(true);
    try {
      const place = await call('lookupPin', pin);
      if (!place) return;
      // Read the profile again: a city typed just before the PIN may have
      // been saved after this screen last drew, and must not be replaced.
      const now = (await call('businessSettings')).profile;
      const patch: Record<string, string> = {};
      if (!text(now, 'city').trim() && place.city) patch.city = place.city;
      if (!text(now, 'state').trim() && place.state) patch.state = place.state;
      if (Object.keys(patch).length) await save(patch);
    } catch {
      // No answer: the owner fills them in.
    } finally {
      setLooking(false);
    }
  };

  return (
    <Card icon={Store} title={t('st_biz_profile')} testId="biz-profile">
      <div className="settings-grid">
        <div className="field">
          <span className="field-label">{t('st_biz_sells')}</span>
          <Choice<Sells>
            label={t('st_biz_sells')}
            items={[
              { key: 'products', label: t('st_biz_products') },
              { key: 'services', label: t('st_biz_services') },
              { key: 'both', label: t('st_biz_both') },
            ]}
            selected={(text(p, 'sells') || 'both') as Sells}
            onSelect={(sells) => void save({ sells })}
            testId="biz-sells"
          />
        </div>
        <div className="field">
          <span className="field-label">{t('st_biz_mode')}</span>
          <Choice<Mode>
            label={t('st_biz_mode')}
            items={[
              { key: 'offline', label: t('st_biz_offline') },
              { key: 'online', label: t('st_biz_online') },
              { key: 'both', label: t('st_biz_both') },
            ]}
            selected={(text(p, 'mode') || 'both') as Mode}
            onSelect={(mode) => void save({ mode })}
            testId="biz-mode"
          />
        </div>
      </div>
      <div className="settings-grid">
        <SavedText name="name" label={t('st_biz_name')} value={text(p, 'name')} onSave={(name) => void save({ name })} maxLength={120} autoComplete="organization" />
        <SavedText name="owner" label={t('st_biz_owner')} value={text(p, 'owner')} onSave={(owner) => void save({ owner })} maxLength={80} autoComplete="name" />
      </div>

      <div className="field">
        <span className="field-label">{t('st_biz_gst')}</span>
        <Choice<GstStatus>
          label={t('st_biz_gst')}
          items={GST.map((g) => ({ key: g.key, label: t(g.label) }))}
          selected={gstStatus}
          onSelect={(k) => void save({ gstStatus: k })}
          testId="biz-gst"
        />
        <p className="field-hint">{t(GST.find((g) => g.key === gstStatus)!.sub)}</p>
      </div>
      {takesGstin(gstStatus, constants.data?.GSTIN_STATUSES) && (
        <div className="settings-grid">
          <SavedText
            name="gstin"
            label={t('st_biz_gstin')}
            value={savedGstin}
            onSave={(gstin) => void save({ gstin })}
            onTyped={setGstinTyped}
            shape={typedGstin}
            autoCapitalize="characters"
            placeholder="27AAPFU0939F1ZV"
            testId="biz-gstin"
            after={
              verdict &&
              (verdict.valid ? (
                <CircleCheck size={18} className="gstin-ok" aria-hidden="true" />
              ) : (
                <CircleX size={18} className="gstin-bad" aria-hidden="true" />
              ))
            }
            hint={
              verdict && (
                <span className={verdict.valid ? 'gstin-ok' : 'gstin-bad'} data-testid="gstin-verdict">
                  {say(verdict, verdict.message)}
                </span>
              )
            }
          />
          <SavedText name="legalName" label={t('st_biz_legal')} value={text(p, 'legalName')} onSave={(legalName) => void save({ legalName })} maxLength={160} />
        </div>
      )}
      {mismatch && (
        <div className="settings-note settings-warn" role="status" data-testid="biz-gstin-state">
          <span>{t('st_biz_gstin_state', { gstinState: mismatch.gstinState, state: mismatch.state })}</span>
          <Button onClick={() => void save({ state: mismatch.gstinState })} data-testid="biz-gstin-state-use">
            {t('st_biz_gstin_state_use', { state: mismatch.gstinState })}
          </Button>
        </div>
      )}
      {(gstStatus === 'composition' || gstStatus === 'unregistered') && (
        <p className="settings-note" data-testid="biz-gst-note">
          {gstStatus === 'composition' ? t('st_biz_note_comp') : t('st_biz_note_unreg')}
        </p>
      )}

      <div className="settings-grid">
        <div className="field">
          <label className="field-label" htmlFor="biz-dial">
            {t('st_biz_phone')}
          </label>
          <div className="phone-row">
            <select
              id="biz-dial"
              className="select"
              aria-label={t('st_biz_dial')}
              value={text(p, 'dialCode') || '+91'}
              onChange={(e) => void save({ dialCode: e.target.value })}
            >
              {view.dialCodes.map((c) => (
                <option key={c} value={c}>
                  {c}
                </option>
              ))}
            </select>
            <SavedText
              name="phone"
              label={<span className="visually-hidden">{t('st_biz_phone')}</span>}
              value={text(p, 'phone')}
              onSave={(phone) => void save({ phone })}
              shape={digits(12)}
              inputMode="tel"
              autoComplete="tel-national"
              testId="biz-phone"
            />
          </div>
        </div>
        <SavedText name="email" label={t('st_biz_email')} value={text(p, 'email')} onSave={(email) => void save({ email })} type="email" autoComplete="email" maxLength={120} />
        <SavedText name="website" label={t('st_biz_website')} value={text(p, 'website')} onSave={(website) => void save({ website })} type="url" maxLength={160} />
        <SavedText name="addrLine" label={t('st_biz_street')} value={text(p, 'addrLine')} onSave={(addrLine) => void save({ addrLine })} autoComplete="street-address" maxLength={200} />
        <SavedText name="city" label={t('st_biz_city')} value={city} onSave={(c) => void save({ city: c })} autoComplete="address-level2" maxLength={80} testId="biz-city" />
        <SavedText name="state" label={t('st_biz_state')} value={state} onSave={(s) => void save({ state: s })} list="biz-states" autoComplete="address-level1" maxLength={80} testId="biz-state" />
        <SavedText
          name="pin"
          label={looking ? t('st_biz_finding') : t('ob_pin')}
          value={text(p, 'pin')}
          onSave={(pin) => void pinSaved(pin)}
          shape={digits(6)}
          inputMode="numeric"
          autoComplete="postal-code"
          testId="biz-pin"
        />
        <SavedText name="landmark" label={t('st_biz_landmark')} value={text(p, 'landmark')} onSave={(landmark) => void save({ landmark })} maxLength={120} />
        <SavedText name="country" label={t('st_biz_country')} value={text(p, 'country') || 'India'} onSave={(country) => void save({ country })} autoComplete="country-name" maxLength={60} />
      </div>
      <datalist id="biz-states">
        {view.states.map((s) => (
          <option key={s} value={s} />
        ))}
      </datalist>
    </Card>
  );
}
