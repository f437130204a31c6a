// Hooks that keep a screen's figures in step with the core.
import { useCallback, useEffect, useRef, useState, useSyncExternalStore, type DependencyList } from 'react';

import { call, currentConnection, errorText, fieldsFollowedBy, onConnectionChange, onFieldsChange, type Connection, type OpName, type Ops } from './api';

export interface CoreValue<T> {
  // The latest answer; the previous one stays while a newer one is on its way.
  data: T | undefined;
  // The sentence of the last failure, or null.
  error: string | null;
  // True from the first request until the first answer or failure.
  loading: boolean;
}

// Runs `load` (which calls the core) whenever `deps` change, whenever one of
// `fields` changes in the store, and again after a lost connection returns.
// Only the newest request's answer is kept, so a slow older answer never
// overwrites a newer one.
export function useCoreQuery<T>(load: () => Promise<T>, deps: DependencyList, fields: readonly string[] = []): CoreValue<T> {
  const [state, setState] = useState<CoreValue<T>>({ data: undefined, error: null, loading: true });
  const latest = useRef(0);
  const loadRef = useRef(load);
  loadRef.current = load;

  const run = useCallback(() => {
    const ticket = ++latest.current;
    loadRef.current().then(
      (data) => {
        if (ticket === latest.current) setState({ data, error: null, loading: false });
      },
      (err: unknown) => {
        if (ticket === latest.current) setState((s) => ({ data: s.data, error: errorText(err), loading: false }));
      },
    );
  }, []);

  // Re-run whenever the caller's inputs change; `load` itself is read through a ref.
  useEffect(run, deps);

  const fieldKey = fields.join('\u0000');
  useEffect(() => {
    if (!fields.length) return undefined;
    return onFieldsChange(fields, run);
  }, [fieldKey, run]); // `fields` is compared by its contents through fieldKey

  const failed = state.error !== null;
  useEffect(() => {
    if (!failed) return undefined;
    return onConnectionChange(() => {
      if (currentConnection() === 'ok') run();
    });
  }, [failed, run]);

  return state;
}

// The answer of operation `op` to `args`, kept current: asked again when the
// arguments change, when a field the operation follows changes (the core's
// contract says which), and after a lost connection returns.
export function useOp<K extends OpName>(op: K, ...args: Ops[K]['args']): CoreValue<Ops[K]['result']> {
  return useCoreQuery(() => call(op, ...args), [op, JSON.stringify(args)], fieldsFollowedBy(op));
}

// The state of the line to the core, for banners.
export function useConnection(): Connection {
  return useSyncExternalStore(onConnectionChange, currentConnection, currentConnection);
}
