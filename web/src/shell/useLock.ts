import { useState } from 'react';

import { call, errorText } from '../lib/api';
import { useShellState } from './shellState';

export interface LockControl {
  busy: boolean;
  // The core's sentence when it refused to lock, else null.
  refusal: string | null;
  // The refusal was for changes that could not be saved: the person may lock
  // anyway and lose them.
  canDiscard: boolean;
  lock: (discardUnsaved?: boolean) => void;
  dismiss: () => void;
}

// Locking, as the header's lock button and "Log out" do it. The core refuses
// while the open business has changes it could not save, so they are never
// thrown away without the person choosing to.
export function useLock(): LockControl {
  const { fields, refresh } = useShellState();
  const [busy, setBusy] = useState(false);
  const [refusal, setRefusal] = useState<string | null>(null);
  const lock = (discardUnsaved = false) => {
    if (busy) return;
    setBusy(true);
    setRefusal(null);
    call('lock', discardUnsaved)
      .then(refresh, async (err: unknown) => {
        setRefusal(errorText(err));
        await refresh();
      })
      .finally(() => setBusy(false));
  };
  return {
    busy,
    refusal,
    canDiscard: refusal !== null && typeof fields?.saveFailure === 'string',
    lock,
    dismiss: () => setRefusal(null),
  };
}
