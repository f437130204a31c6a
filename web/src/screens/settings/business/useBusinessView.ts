import { useCallback } from 'react';

import { call, errorText } from '../../../lib/api';
import type { BusinessSettingsView, ProfilePatch } from '../../../lib/contract/index.gen';
import { useFieldErrors, type FieldErrors } from '../../../lib/fieldErrors';
import { useOp, type CoreValue } from '../../../lib/useCore';

export interface BusinessView extends CoreValue<BusinessSettingsView> {
  // Applies one change to the profile. A refusal stands under the field the
  // change was made in (the patch's field); one of several fields at once,
  // or of a field with no text box, is `refusals.looseError`.
  save: (patch: ProfilePatch) => Promise<boolean>;
  refusals: FieldErrors<HTMLDivElement>;
}

// What Settings → Business shows, read again whenever the profile changes.
export function useBusinessView(): BusinessView {
  const view = useOp('businessSettings');
  const refusals = useFieldErrors<HTMLDivElement>();
  const { show, clear } = refusals;
  const save = useCallback(
    async (patch: ProfilePatch) => {
      const fields = Object.keys(patch);
      const field = fields.length === 1 ? fields[0]! : '';
      try {
        await call('setBusiness', patch);
        clear(field || undefined);
        return true;
      } catch (err: unknown) {
        show(field, errorText(err));
        return false;
      }
    },
    [show, clear],
  );
  return { ...view, save, refusals };
}

// A text field of the profile ("" when missing).
export function text(profile: Readonly<Record<string, unknown>>, field: string): string {
  const v = profile[field];
  return typeof v === 'string' ? v : typeof v === 'number' ? String(v) : '';
}
