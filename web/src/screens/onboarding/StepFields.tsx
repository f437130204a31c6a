import type { GstStatus, LangCode, Language, StaffSize, WizardForm } from '../../lib/contract/index.gen';
import type { Translate } from '../../shell/i18n';
import { Choice } from '../../ui/Choice';
import { ImagePicker } from './ImagePicker';
import { TextField } from '../../ui/TextField';
import { GST_STATUSES, STAFF_SIZES, takesGstin, typedGstin, typedPin, type SetField } from './wizardModel';

export interface StepProps {
  t: Translate;
  form: WizardForm;
  set: SetField;
  // The message under a field, or null.
  errorOf: (field: string) => string | null;
}

export function StepYou({ t, form, set, errorOf, lang, langs, onLang }: StepProps & {
  lang: LangCode;
  langs: readonly Language[];
  onLang: (code: LangCode) => void;
}) {
  return (
    <>
      <div className="ob-row">
        <TextField
          label={t('ob_first')}
          value={form.first ?? ''}
          onChange={(v) => set('first', v)}
          error={errorOf('first')}
          autoComplete="given-name"
          maxLength={60}
          name="first"
        />
        <TextField label={t('ob_last')} value={form.last ?? ''} onChange={(v) => set('last', v)} autoComplete="family-name" maxLength={60} name="last" />
      </div>
      <div className="field">
        <span className="field-label">{t('ob_lang')}</span>
        <Choice<LangCode> label={t('ob_lang')} items={langs.map((l) => ({ key: l.code, label: l.label }))} selected={lang} onSelect={onLang} testId="ob-lang" />
      </div>
    </>
  );
}

export function StepBiz({ t, form, set, errorOf }: StepProps) {
  return (
    <>
      <TextField
        label={t('ob_biz_name')}
        value={form.bizName ?? ''}
        onChange={(v) => set('bizName', v)}
        error={errorOf('bizName')}
        placeholder={t('ob_biz_ph')}
        autoComplete="organization"
        maxLength={120}
        name="bizName"
      />
      <div className="field">
        <span className="field-label">{t('ob_staff')}</span>
        <Choice<StaffSize>
          label={t('ob_staff')}
          items={STAFF_SIZES.map((s) => ({ key: s.key, label: t(s.label) }))}
          selected={form.staff ?? 'small'}
          onSelect={(k) => set('staff', k)}
          testId="ob-staff"
        />
      </div>
    </>
  );
}

export function StepContact({ t, form, set, errorOf, states, looking }: StepProps & { states: readonly string[]; looking: boolean }) {
  return (
    <>
      <div className="ob-row">
        <TextField label={t('ob_phone')} value={form.phone ?? ''} onChange={(v) => set('phone', v)} inputMode="tel" autoComplete="tel" maxLength={20} name="phone" />
        <TextField label={t('ob_email')} value={form.email ?? ''} onChange={(v) => set('email', v)} type="email" autoComplete="email" maxLength={120} name="email" error={errorOf('email')} />
      </div>
      <TextField label={t('ob_addr')} value={form.addr ?? ''} onChange={(v) => set('addr', v)} autoComplete="street-address" maxLength={200} name="addr" />
      <div className="ob-row ob-row-3">
        <TextField
          label={looking ? t('ob_looking') : t('ob_pin')}
          value={form.pin ?? ''}
          onChange={(v) => set('pin', typedPin(v))}
          inputMode="numeric"
          autoComplete="postal-code"
          maxLength={6}
          name="pin"
          error={errorOf('pin')}
          aria-busy={looking || undefined}
        />
        <TextField label={t('ob_city')} value={form.city ?? ''} onChange={(v) => set('city', v)} autoComplete="address-level2" maxLength={80} name="city" />
        <TextField label={t('ob_state')} value={form.state ?? ''} onChange={(v) => set('state', v)} list="ob-states" autoComplete="address-level1" maxLength={80} name="state" />
      </div>
      <datalist id="ob-states">
        {states.map((s) => (
          <option key={s} value={s} />
        ))}
      </datalist>
    </>
  );
}

export function StepTax({
  t,
  form,
  set,
  errorOf,
  gstinWarning,
  withGstin,
}: StepProps & { gstinWarning: boolean; withGstin: readonly GstStatus[] | undefined }) {
  const status = form.gstStatus ?? 'registered';
  return (
    <>
      <div className="field">
        <span className="field-label">{t('ob_gst_q')}</span>
        <Choice<GstStatus>
          label={t('ob_gst_q')}
          items={GST_STATUSES.map((s) => ({ key: s.key, label: t(s.label) }))}
          selected={status}
          onSelect={(k) => set('gstStatus', k)}
          testId="ob-gst"
        />
      </div>
      {takesGstin(status, withGstin) && (
        <TextField
          label={t('ob_gstin')}
          value={form.gstin ?? ''}
          onChange={(v) => set('gstin', typedGstin(v))}
          error={errorOf('gstin') ?? (gstinWarning ? t('ob_gstin_bad') : null)}
          autoCapitalize="characters"
          placeholder="27AAPFU0939F1ZV"
          name="gstin"
        />
      )}
      <TextField label={t('ob_upi')} value={form.upiId ?? ''} onChange={(v) => set('upiId', v)} placeholder={t('ob_upi_ph')} maxLength={80} name="upiId" />
    </>
  );
}

export function StepBrand({ t, form, set }: StepProps) {
  return (
    <div className="ob-images">
      <ImagePicker label={t('ob_logo')} value={form.logo ?? ''} maxSide={512} onChange={(v) => set('logo', v)} testId="ob-logo" />
      <ImagePicker label={t('ob_sign')} value={form.signature ?? ''} maxSide={640} onChange={(v) => set('signature', v)} testId="ob-sign" />
    </div>
  );
}
