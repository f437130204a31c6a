import { useCallback, useEffect, useRef, useState } from 'react';

import { currentConnection, errorText, onConnectionChange, onFieldsChange } from '../lib/api';

export interface LiveRead<T> {
  // Undefined until the first answer.
  value: T | undefined;
  // The sentence of the last failure to read it, or null.
  error: string | null;
  // Reads again at once; resolves when the answer is in place.
  refresh: () => Promise<void>;
}

// A value of the shell read from the core and kept current: read at once,
// again whenever one of `fields` changes, and again whenever the line to the
// core comes back (changes may have been missed meanwhile). Only the newest
// read's answer is kept, so a slow older answer never overwrites a newer one.
export function useLiveRead<T>(read: () => Promise<T>, fields: readonly string[]): LiveRead<T> {
  const [value, setValue] = useState<T | undefined>(undefined);
  const [error, setError] = useState<string | null>(null);
  const latest = useRef(0);
  const readRef = useRef(read);
  readRef.current = read;
  const fieldsRef = useRef(fields);

  const refresh = useCallback(async () => {
    const ticket = ++latest.current;
    try {
      const next = await readRef.current();
      if (ticket !== latest.current) return;
      setValue(next);
      setError(null);
    } catch (err: unknown) {
      if (ticket === latest.current) setError(errorText(err));
    }
  }, []);

  useEffect(() => {
    void refresh();
    const offFields = onFieldsChange(fieldsRef.current, () => void refresh());
    const offConnection = onConnectionChange(() => {
      if (currentConnection() === 'ok') void refresh();
    });
    return () => {
      offFields();
      offConnection();
    };
  }, [refresh]);

  return { value, error, refresh };
}
