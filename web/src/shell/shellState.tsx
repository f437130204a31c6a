// The state fields that decide which screen the shell shows (loading, vault
// set-up, lock screen, naming the business, the business picker or the app),
// kept in step with the core through the event stream.
import { createContext, useContext, useMemo, type ReactNode } from 'react';

import { call } from '../lib/api';
import type { StateField, StateFields } from '../lib/contract/index.gen';
import { useLiveRead } from './useLiveRead';

const FIELDS = [
  'hydrated',
  'hasVault',
  'locked',
  'businesses',
  'activeBizId',
  'pickBiz',
  'business',
  'storageFull',
  'saveFailure',
  'session',
] as const satisfies readonly StateField[];

// The fields the shell reads, each filled in (the core leaves out a field it does not hold).
type ShellField = (typeof FIELDS)[number];
export type ShellFields = { [F in ShellField]-?: NonNullable<StateFields[F]> | (null extends StateFields[F] ? null : never) };

export interface ShellState {
  // Undefined until the first answer.
  fields: ShellFields | undefined;
  // The sentence of the last failure to read them, or null.
  error: string | null;
  // Reads the fields again at once (after an operation that changes them).
  refresh: () => Promise<void>;
}

function complete(part: StateFields): ShellFields {
  return {
    hydrated: part.hydrated === true,
    hasVault: part.hasVault === true,
    locked: part.locked !== false,
    businesses: Array.isArray(part.businesses) ? part.businesses : [],
    activeBizId: typeof part.activeBizId === 'string' ? part.activeBizId : null,
    pickBiz: part.pickBiz === true,
    business: part.business && typeof part.business === 'object' ? part.business : null,
    storageFull: part.storageFull === true,
    saveFailure: typeof part.saveFailure === 'string' ? part.saveFailure : null,
    session: part.session && typeof part.session === 'object' ? part.session : null,
  };
}

// The core looks for the vault once per run of the program. A page opened
// again (a reload, a second window) finds the state already read and keeps
// it, so reloading does not lock an open business.
let vaultCheck: Promise<null> | null = null;
function checkVaultOnce(): Promise<null> {
  if (!vaultCheck) {
    vaultCheck = call('checkVault');
    vaultCheck.catch(() => {
      vaultCheck = null;
    });
  }
  return vaultCheck;
}

async function readShellFields(): Promise<ShellFields> {
  const first = complete(await call('getState', FIELDS));
  if (first.hydrated) return first;
  await checkVaultOnce();
  return complete(await call('getState', FIELDS));
}

const ShellContext = createContext<ShellState | null>(null);

export function ShellStateProvider({ children }: { children: ReactNode }) {
  const { value: fields, error, refresh } = useLiveRead(readShellFields, FIELDS);
  const value = useMemo<ShellState>(() => ({ fields, error, refresh }), [fields, error, refresh]);
  return <ShellContext.Provider value={value}>{children}</ShellContext.Provider>;
}

export function useShellState(): ShellState {
  const ctx = useContext(ShellContext);
  if (!ctx) throw new Error('useShellState is used outside ShellStateProvider');
  return ctx;
}

