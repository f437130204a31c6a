// Every figure of the calculator, asked of the core. The screen passes what
// was typed; the core parses, adds, rounds, taxes and formats.
import { call } from '../../lib/api';
import type { BillFigures } from '../../lib/contract/index.gen';
import { useCoreQuery } from '../../lib/useCore';
import type { GstSettings, TapeEntry } from './model';

export interface BillView extends BillFigures {
  // The GST rate in force: the chosen slab, or "Any other slab" as the core reads it.
  rate: number;
}

export async function rateOf(s: GstSettings): Promise<number> {
  return s.otherSlab !== '' ? call('toNum', s.otherSlab) : s.slab;
}

export async function billFor(subtotal: number, s: GstSettings): Promise<BillView> {
  const [rate, discountValue] = await Promise.all([rateOf(s), call('toNum', s.discountText)]);
  const bill = await call('calcBill', {
    subtotal,
    discountKind: s.discountKind,
    discountValue,
    gstRate: rate,
    gstMode: s.mode,
    gstSplit: s.split,
  });
  return { ...bill, rate };
}

// The bill of everything on the tape, with the panel's discount and GST.
export async function tapeBill(tape: readonly TapeEntry[], s: GstSettings): Promise<BillView> {
  return billFor(await call('tapeTotal', tape.map((e) => e.amount)), s);
}

// The bill of the amount typed on the GST & Discount pad.
export async function padBill(text: string, s: GstSettings): Promise<BillView> {
  return billFor(await call('toNum', text), s);
}

export function useTapeBill(tape: readonly TapeEntry[], s: GstSettings) {
  return useCoreQuery(() => tapeBill(tape, s), [tape, s]);
}

export function usePadBill(text: string, s: GstSettings) {
  return useCoreQuery(() => padBill(text, s), [text, s]);
}

// What the pad shows for the typed text (Indian grouping of the whole part).
export function usePadDisplay(text: string) {
  return useCoreQuery(() => call('calcDisplay', text), [text]).data;
}

export interface CashView {
  // Zero or more: hand this back. Below zero: the customer still owes it.
  kind: 'return' | 'due';
  amount: number;
}

export function useCash(cashText: string, total: number | undefined, enabled: boolean) {
  return useCoreQuery(async (): Promise<CashView | undefined> => {
    if (!enabled || total === undefined) return undefined;
    const received = await call('toNum', cashText);
    const change = await call('changeDue', received, total);
    if (change >= 0) return { kind: 'return', amount: change };
    // Shown as the amount still owed: the same difference taken the other way.
    return { kind: 'due', amount: await call('changeDue', total, received) };
  }, [cashText, total, enabled]);
}

// The sub-line "{qty} x {rate} = {amount}" while a quantity-times-rate line is typed.
export function useLinePreview(qty: number | null, rateText: string) {
  return useCoreQuery(async () => {
    if (qty === null) return undefined;
    const rate = await call('toNum', rateText);
    const amount = await call('lineAmount', qty, rate);
    return { qty, rate, amount };
  }, [qty, rateText]).data;
}
