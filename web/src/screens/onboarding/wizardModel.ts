import type { GstStatus, StaffSize, WizardForm, WizardStep } from '../../lib/contract/index.gen';

export const STEPS: readonly WizardStep[] = ['you', 'type', 'biz', 'contact', 'tax', 'brand'];

// Fields the form starts with where the person has chosen nothing yet.
export const PRESETS: Required<Pick<WizardForm, 'staff' | 'gstStatus'>> = { staff: 'small', gstStatus: 'registered' };

export type FormField = keyof WizardForm;
export type SetField = <F extends FormField>(field: F, value: WizardForm[F]) => void;

// The catalogue key of the message the core's refusal of `field` stands for.
export const REFUSAL_KEYS: Readonly<Record<string, string>> = {
  first: 'ob_name_need',
  bizName: 'ob_name_need',
  gstin: 'ob_gstin_bad',
  email: 'ob_email_bad',
  pin: 'ob_pin_bad',
};

export const STAFF_SIZES: readonly { key: StaffSize; label: string }[] = [
  { key: 'solo', label: 'ob_staff_solo' },
  { key: 'small', label: 'ob_staff_small' },
  { key: 'team', label: 'ob_staff_team' },
];

export const GST_STATUSES: readonly { key: GstStatus; label: string }[] = [
  { key: 'registered', label: 'ob_gst_yes' },
  { key: 'unregistered', label: 'ob_gst_no' },
  { key: 'composition', label: 'ob_gst_comp' },
  { key: 'unsure', label: 'ob_gst_unsure' },
];

// Whether a business of `status` has a GSTIN, as the core's constants say.
export function takesGstin(status: GstStatus | undefined, withGstin: readonly GstStatus[] | undefined): boolean {
  return withGstin?.includes(status ?? 'registered') ?? false;
}

// How a typed GSTIN is shown while typing: upper-case, no spaces, 15 characters at most.
export function typedGstin(text: string): string {
  return text.replace(/\s+/g, '').toUpperCase().slice(0, 15);
}

// A typed PIN code: digits only, at most six.
export function typedPin(text: string): string {
  return text.replace(/\D+/g, '').slice(0, 6);
}
