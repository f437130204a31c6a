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
