import { useCallback, useState } from 'react';

import { call, errorText } from '../../../lib/api';
import type { BusinessSettingsView, ProfilePatch } from '../../../lib/contract/index.gen';
import { useOp, type CoreValue } from '../../../lib/useCore';

export interface BusinessView extends CoreValue<BusinessSettingsView> {
  // Applies one change to the profile; a refusal is kept in `failure`.
  save: (patch: ProfilePatch) => Promise<boolean>;
  failure: string | null;
  clearFailure: () => void;
}

// What Settings → Business shows, read again whenever the profile changes.
export function useBusinessView(): BusinessView {
  const view = useOp('businessSettings');
  const [failure, setFailure] = useState<string | null>(null);
  const save = useCallback(async (patch: ProfilePatch) => {
    try {
      await call('setBusiness', patch);
      setFailure(null);
      return true;
    } catch (err: unknown) {
      setFailure(errorText(err));
      return false;
    }
  }, []);
  const clearFailure = useCallback(() => setFailure(null), []);
  return { ...view, save, failure, clearFailure };
}

// A text field of the profile ("" when missing).
export function text(profile: Readonly<Record<string, unknown>>, field: string): string {
  const v = profile[field];
  return typeof v === 'string' ? v : typeof v === 'number' ? String(v) : '';
}
