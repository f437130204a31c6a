import { ArrowLeft } from 'lucide-react';
import { useCallback, useEffect, useRef, useState, type FormEvent, type KeyboardEvent } from 'react';

import { call, errorText } from '../../lib/api';
import type { LangCode, WizardForm, WizardStep } from '../../lib/contract/index.gen';
import { useFieldErrors } from '../../lib/fieldErrors';
import { useCoreQuery } from '../../lib/useCore';
import { useLang, useT } from '../../shell/i18n';
import { useShellState } from '../../shell/shellState';
import { Button } from '../../ui/Button';
import { StepBiz, StepBrand, StepContact, StepTax, StepYou, type StepProps } from './StepFields';
import { StepType } from './StepType';
import { PRESETS, REFUSAL_KEYS, STEPS, type SetField } from './wizardModel';
import './onboarding.css';

interface Props {
  titleId: string;
  // Adding another business from the picker: the back arrow on the first step returns there.
  onCancel?: () => void;
}

const DRAFT_DELAY_MS = 250;

// The six-step set-up of a new business. Every change is kept as the
// device's draft, so closing the window midway and coming back within a
// week resumes at the same step; the last step creates the business.
export function OnboardingWizard({ titleId, onCancel }: Props) {
  const t = useT();
  const [lang, setLang] = useLang();
  const { refresh } = useShellState();
  const [loaded, setLoaded] = useState(false);
  const [form, setForm] = useState<WizardForm>({});
  // The form as it is now, for answers that arrive after more typing.
  const latestForm = useRef(form);
  latestForm.current = form;
  const [step, setStep] = useState<WizardStep>('you');
  const refusals = useFieldErrors<HTMLFormElement>();
  const { refusal, show: showRefusal, clear: clearRefusal } = refusals;
  const [failure, setFailure] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [looking, setLooking] = useState(false);
  const [gstinWrong, setGstinWrong] = useState(false);
  const body = useRef<HTMLDivElement>(null);
  const draftTimer = useRef<number | undefined>(undefined);
  const finishing = useRef(false);
  const constants = useCoreQuery(() => call('profileConstants'), []);
  const langs = useCoreQuery(() => call('langs'), []);

  useEffect(() => {
    let live = true;
    call('onboardingStart').then(
      (start) => {
        if (!live) return;
        setForm({ ...PRESETS, ...start.form });
        setStep(start.step);
        setLoaded(true);
      },
      (err: unknown) => {
        if (!live) return;
        setForm({ ...PRESETS });
        setFailure(errorText(err));
        setLoaded(true);
      },
    );
    return () => {
      live = false;
    };
  }, []);

  // The draft follows every change, a moment after the typing stops.
  useEffect(() => {
    if (!loaded || finishing.current) return undefined;
    draftTimer.current = window.setTimeout(() => {
      if (!finishing.current) call('saveOnboardingDraft', step, form).catch(() => undefined);
    }, DRAFT_DELAY_MS);
    return () => window.clearTimeout(draftTimer.current);
  }, [loaded, form, step]);

  // The GSTIN is checked as it is typed.
  const gstin = form.gstin ?? '';
  useEffect(() => {
    let live = true;
    if (!gstin) {
      setGstinWrong(false);
      return undefined;
    }
    call('gstinChecksum', gstin).then(
      (ok) => live && setGstinWrong(!ok),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [gstin]);

  // Six digits of a PIN code fill the city and state that are still empty.
  const pin = form.pin ?? '';
  useEffect(() => {
    if (pin.length !== 6) return undefined;
    let live = true;
    setLooking(true);
    call('lookupPin', pin)
      .then((place) => {
        if (!live || !place) return;
        setForm((f) =>
          f.pin !== pin
            ? f
            : { ...f, city: f.city?.trim() ? f.city : place.city, state: f.state?.trim() ? f.state : place.state },
        );
      })
      .catch(() => undefined) // no answer: the person fills them in
      .finally(() => live && setLooking(false));
    return () => {
      live = false;
      setLooking(false);
    };
  }, [pin]);

  const set: SetField = useCallback((field, value) => {
    setForm((f) => ({ ...f, [field]: value }));
    clearRefusal(field);
  }, [clearRefusal]);

  const errorOf = (field: string): string | null => {
    if (!refusal || refusal.field !== field) return null;
    const key = REFUSAL_KEYS[field];
    return key ? t(key) : refusal.message;
  };

  const at = STEPS.indexOf(step);
  const last = at === STEPS.length - 1;

  // Each step starts with the focus on its first field, or on Continue when it
  // has none; only a step with fields tells how Enter moves through them.
  const [hasFields, setHasFields] = useState(false);
  useEffect(() => {
    if (!loaded) return;
    const first = body.current?.querySelector<HTMLElement>('input:not([type="file"])');
    setHasFields(!!first);
    const target = first ?? refusals.rootRef.current?.querySelector<HTMLElement>('button[type="submit"]');
    target?.focus();
  }, [loaded, step, refusals.rootRef]);

  const finish = async () => {
    finishing.current = true;
    window.clearTimeout(draftTimer.current);
    try {
      const profile = await call('onboardingProfile', form);
      await call('createBusiness', profile, false);
    } catch (err: unknown) {
      finishing.current = false;
      throw err;
    }
    await call('clearOnboardingDraft').catch(() => undefined);
    await refresh();
  };

  const next = async () => {
    if (busy) return;
    setFailure(null);
    setBusy(true);
    try {
      const checked = form;
      const refused = await call('onboardingStepError', step, checked);
      // Typed into meanwhile: the answer is about a form that is gone, so it
      // neither flags a field nor moves on; the next Continue checks again.
      if (latestForm.current !== checked) return;
      if (refused) {
        showRefusal(refused.field, refused.error);
        return;
      }
      clearRefusal();
      if (last) await finish();
      else setStep(STEPS[at + 1]!);
    } catch (err: unknown) {
      setFailure(errorText(err));
    } finally {
      setBusy(false);
    }
  };

  const back = () => {
    clearRefusal();
    setFailure(null);
    if (at > 0) setStep(STEPS[at - 1]!);
    else onCancel?.();
  };

  const submit = (e: FormEvent) => {
    e.preventDefault();
    void next();
  };

  // Enter moves to the next field; from the last field of a step it continues.
  const onKeyDown = (e: KeyboardEvent<HTMLFormElement>) => {
    if (e.key !== 'Enter' || e.nativeEvent.isComposing) return;
    const target = e.target as HTMLElement;
    if (!(target instanceof HTMLInputElement) || target.type === 'file') return;
    e.preventDefault();
    const fields = [...(body.current?.querySelectorAll<HTMLInputElement>('input:not([type="file"]):not(:disabled)') ?? [])];
    const following = fields[fields.indexOf(target) + 1];
    if (following) following.focus();
    else void next();
  };

  const chooseLang = (code: LangCode) => {
    Promise.resolve(setLang(code) as unknown).catch(() => undefined);
  };

  if (!loaded) {
    return (
      <h1 id={titleId} className="gate-title">
        {t('shell_loading')}
      </h1>
    );
  }

  const props: StepProps = { t, form, set, errorOf };
  return (
    <form ref={refusals.rootRef} className="ob" onSubmit={submit} onKeyDown={onKeyDown} noValidate data-testid="onboarding" data-step={step}>
      <div className="ob-top">
        <button
          type="button"
          className="ob-back"
          onClick={back}
          disabled={busy || (at === 0 && !onCancel)}
          aria-label={t('ob_back')}
          title={t('ob_back')}
        >
          <ArrowLeft size={20} aria-hidden="true" />
        </button>
        <span className="ob-count" data-testid="ob-count">
          {t('ob_step_of', { n: at + 1, total: STEPS.length })}
        </span>
      </div>
      <div
        className="ob-progress"
        role="progressbar"
        aria-label={t('ob_step_of', { n: at + 1, total: STEPS.length })}
        aria-valuemin={1}
        aria-valuemax={STEPS.length}
        aria-valuenow={at + 1}
      >
        <span style={{ width: `${((at + 1) / STEPS.length) * 100}%` }} />
      </div>
      <div>
        <h1 id={titleId} className="gate-title">
          {t(`ob_${step}_title`)}
        </h1>
        <p className="gate-sub ob-sub">{t(`ob_${step}_sub`)}</p>
      </div>
      <div className="ob-body" ref={body} key={step}>
        {step === 'you' && <StepYou {...props} lang={lang} langs={langs.data ?? []} onLang={chooseLang} />}
        {step === 'type' && <StepType t={t} />}
        {step === 'biz' && <StepBiz {...props} />}
        {step === 'contact' && <StepContact {...props} states={constants.data?.INDIAN_STATES ?? []} looking={looking} />}
        {step === 'tax' && <StepTax {...props} gstinWarning={gstinWrong} withGstin={constants.data?.GSTIN_STATUSES} />}
        {step === 'brand' && <StepBrand {...props} />}
      </div>
      {failure && (
        <p className="field-error" role="alert">
          {failure}
        </p>
      )}
      <div className="ob-actions">
        <span className="ob-hint muted">{hasFields ? t('ob_enter_hint') : ''}</span>
        <Button variant="primary" type="submit" disabled={busy}>
          {busy && last ? t('ob_creating') : last ? t('ob_launch') : t('ob_continue')}
        </Button>
      </div>
    </form>
  );
}
