// The khata's answers as the core's contract types them, and the few words
// the screens share about them.
import { call, type Ops } from '../../lib/api';
import { useCoreQuery } from '../../lib/useCore';

export type KhataView = Ops['khataView']['result'];
export type KhataParty = KhataView['parties'][number];
export type CollectionRow = KhataView['collections']['rows'][number];
export type DuplicateGroup = KhataView['duplicateGroups'][number];
export type DuplicateCopy = DuplicateGroup['copies'][number];
export type PartyKhataView = Ops['partyKhata']['result'];
export type LedgerEntry = PartyKhataView['ledger'][number];
export type ReturnAgainst = Ops['returnView']['args'][0];
export type ReturnRequest = Ops['quoteReturn']['args'][0];
export type CreditNoteRow = Ops['creditNotesView']['result'][number];
export type PickerSuggestion = Ops['partyPicker']['result'][number];

export const PAY_MODES = ['cash', 'upi', 'bank', 'cheque'] as const;
export type PayMode = (typeof PAY_MODES)[number];

export const TIERS = ['retail', 'wholesale', 'distributor'] as const;

// The TDS sections a payer may deduct under, in the order the form offers them.
export const TDS_SECTIONS = ['194Q', '194C', '194J', '194H', '194I', 'other'] as const;

// The core's money text for each amount, in the same order; undefined until
// they have arrived. One call for the whole list, however long.
export function useInrTexts(values: readonly number[]): readonly string[] | undefined {
  const key = JSON.stringify(values);
  return useCoreQuery(() => call('inrList', [...values]), [key]).data;
}

// The number the core reads in what was typed (0 for nothing readable).
export function useTypedAmount(typed: string): number {
  const { data } = useCoreQuery(() => (typed.trim() ? call('toNum', typed) : Promise.resolve(0)), [typed]);
  return typed.trim() ? data ?? 0 : 0;
}
