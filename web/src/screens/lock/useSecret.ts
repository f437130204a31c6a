import { useCallback, useRef, useState } from 'react';

import { call } from '../../lib/api';

export interface Secret {
  value: string;
  // Takes what was typed; the core's cleaned text replaces it a moment later
  // (a PIN keeps its digits, up to 12; a password is cut to 64 characters).
  set: (raw: string) => void;
  clear: () => void;
}

export function useSecret(isPassword: boolean): Secret {
  const [value, setValue] = useState('');
  const latest = useRef('');
  const set = useCallback(
    (raw: string) => {
      latest.current = raw;
      setValue(raw);
      call('cleanPin', raw, isPassword).then(
        (clean) => {
          // Only if nothing newer was typed meanwhile.
          if (latest.current !== raw) return;
          latest.current = clean;
          setValue(clean);
        },
        () => undefined, // the core checks the secret again when it is used
      );
    },
    [isPassword],
  );
  const clear = useCallback(() => {
    latest.current = '';
    setValue('');
  }, []);
  return { value, set, clear };
}

// Why a new secret typed twice will not do: the core's sentence on the secret
// itself first, then `mismatch` when the two differ; null when it will do.
export async function newSecretRefusal(next: Secret, confirm: Secret, isPassword: boolean, mismatch: string): Promise<string | null> {
  const broken = await call('checkOwnerSecret', next.value, isPassword);
  if (broken) return broken;
  return next.value !== confirm.value ? mismatch : null;
}
