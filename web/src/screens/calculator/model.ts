// The shop calculator's screen state: only what the user typed or chose.
// Nothing here is stored in the business; leaving the screen forgets it.
import type { DiscountKind, GstMode, GstSplit } from '../../lib/contract/index.gen';

export type CalcTab = 'billing' | 'gst' | 'tape';

export interface TapeEntry {
  id: number;
  // The amount the core gave for the line (the typed amount, or qty x rate).
  amount: number;
  kind: 'item' | 'gst';
  qty?: number;
  rate?: number;
}

export const SLABS = [0, 5, 12, 18, 28] as const;
export type Slab = (typeof SLABS)[number];

export interface GstSettings {
  slab: Slab;
  // "Any other slab" as typed; when not empty it is the rate instead of the slab.
  otherSlab: string;
  mode: GstMode;
  split: GstSplit;
  discountKind: DiscountKind;
  discountText: string;
}

export const START_SETTINGS: GstSettings = {
  slab: 18,
  otherSlab: '',
  mode: 'excl',
  split: 'intra',
  discountKind: 'flat',
  discountText: '',
};

export interface PadState {
  tab: CalcTab;
  // Billing: the item amount being typed, or the quantity / rate in "Qty x Rate" mode.
  itemText: string;
  qtyMode: boolean;
  // Set after the first "Qty" press: the quantity for the line being typed.
  qty: number | null;
  // The last quantity-times-rate line, for the sub-line after it was added.
  lastLine: TapeEntry | null;
  // Billing: typing the cash the customer gave.
  cashMode: boolean;
  cashText: string;
  // GST & Discount: the amount on the pad.
  gstText: string;
  tape: readonly TapeEntry[];
  nextId: number;
}

export const START_PAD: PadState = {
  tab: 'billing',
  itemText: '',
  qtyMode: false,
  qty: null,
  lastLine: null,
  cashMode: false,
  cashText: '',
  gstText: '',
  tape: [],
  nextId: 1,
};

// The text the pad is editing in this state.
export function padText(s: PadState): string {
  if (s.tab === 'gst') return s.gstText;
  return s.cashMode ? s.cashText : s.itemText;
}

export function withPadText(s: PadState, text: string): PadState {
  if (s.tab === 'gst') return { ...s, gstText: text };
  return s.cashMode ? { ...s, cashText: text } : { ...s, itemText: text, lastLine: null };
}
