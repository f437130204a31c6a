import { useCallback } from 'react';

import { call } from '../../lib/api';
import type { Translate } from '../../shell/i18n';

export type CopyLabel = 'ca_copy_label_amount' | 'ca_copy_label_total' | 'ca_copy_label_bill_total';

// Copies an amount, rounded to paise by the core, as plain text, and says so.
export function useCopy(t: Translate, say: (message: string) => void) {
  return useCallback(
    async (label: CopyLabel, amount: number) => {
      // The calculator's paise rounding: one unit at this rate.
      const rounded = await call('lineAmount', 1, amount);
      const clipboard = typeof navigator !== 'undefined' ? navigator.clipboard : undefined;
      if (!clipboard || typeof clipboard.writeText !== 'function') {
        say(t('ca_copy_unsupported'));
        return;
      }
      try {
        await clipboard.writeText(String(rounded));
      } catch {
        say(t('ca_copy_failed'));
        return;
      }
      say(t('ca_copied', { label: t(label), amount: await call('inr', rounded) }));
    },
    [t, say],
  );
}
