// The calculator's keys and taps, applied one at a time in the order they
// came, so a quick typist never has a key land on a stale pad while the core
// is answering the one before.
import { useCallback, useRef, useState } from 'react';

import { call, errorText } from '../../lib/api';
import { useInOrder } from '../../lib/useInOrder';
import type { Translate } from '../../shell/i18n';
import { applyEntry, type PadKey } from './entry';
import { padBill, tapeBill } from './figures';
import { START_PAD, padText, withPadText, type CalcTab, type GstSettings, type PadState, type TapeEntry } from './model';
import type { CopyLabel } from './useCopy';

type Step = (s: PadState) => PadState | Promise<PadState>;

interface Deps {
  t: Translate;
  say: (message: string) => void;
  copy: (label: CopyLabel, amount: number) => Promise<void>;
  // The GST panel as it is when a key is applied.
  settings: () => GstSettings;
}

function addEntry(s: PadState, entry: Omit<TapeEntry, 'id'>): PadState {
  return { ...s, tape: [{ ...entry, id: s.nextId }, ...s.tape], nextId: s.nextId + 1 };
}

export function useCalculator({ t, say, copy, settings }: Deps) {
  const [pad, setPad] = useState<PadState>(START_PAD);
  const current = useRef(pad);
  const inOrder = useInOrder();

  const apply = useCallback(
    (step: Step) => {
      void inOrder.run(async () => {
        try {
          const next = await step(current.current);
          if (next !== current.current) {
            current.current = next;
            setPad(next);
          }
        } catch (err) {
          say(errorText(err));
        }
      });
    },
    [inOrder, say],
  );

  // The add key: "Add", "Qty", "Done" or "Save" depending on the state.
  const addStep = useCallback(
    async (s: PadState): Promise<PadState> => {
      if (s.tab === 'gst') {
        const bill = await padBill(s.gstText, settings());
        if (bill.subtotal <= 0) return s;
        return { ...addEntry(s, { amount: bill.subtotal, kind: 'gst' }), gstText: '' };
      }
      if (s.cashMode) return { ...s, cashMode: false };
      const text = s.itemText;
      if (!s.qtyMode) {
        const amount = await call('toNum', text);
        if (amount <= 0) return s;
        return { ...addEntry(s, { amount, kind: 'item' }), itemText: '' };
      }
      if (s.qty === null) {
        const qty = text === '' ? 1 : await call('toNum', text);
        if (qty <= 0) {
          say(t('ca_qty_refused'));
          return s;
        }
        return { ...s, qty, itemText: '', lastLine: null };
      }
      const rate = await call('toNum', text);
      if (rate <= 0) {
        say(t('ca_rate_refused'));
        return s;
      }
      const amount = await call('lineAmount', s.qty, rate);
      const next = addEntry(s, { amount, kind: 'item', qty: s.qty, rate });
      return { ...next, qty: null, itemText: '', lastLine: next.tape[0] ?? null };
    },
    [say, settings, t],
  );

  // The action key: "Copy" (the bill or the GST total) or "New" (start over after cash).
  const actionStep = useCallback(
    async (s: PadState): Promise<PadState> => {
      if (s.tab === 'gst') {
        const bill = await padBill(s.gstText, settings());
        await copy('ca_copy_label_total', bill.total);
        return s;
      }
      if (s.cashMode) {
        return { ...s, tape: [], cashText: '', cashMode: false, itemText: '', qty: null, lastLine: null };
      }
      const bill = await tapeBill(s.tape, settings());
      await copy('ca_copy_label_bill_total', bill.total);
      return s;
    },
    [copy, settings],
  );

  const press = useCallback(
    (key: PadKey) => {
      if (key === 'add') apply(addStep);
      else if (key === 'action') apply(actionStep);
      else apply((s) => (s.tab === 'tape' ? s : withPadText(s, applyEntry(padText(s), key))));
    },
    [apply, addStep, actionStep],
  );

  const selectTab = useCallback((tab: CalcTab) => apply((s) => ({ ...s, tab })), [apply]);

  const setQtyMode = useCallback(
    (on: boolean) => apply((s) => ({ ...s, qtyMode: on, qty: null, lastLine: null, cashMode: false })),
    [apply],
  );

  const startCash = useCallback(() => apply((s) => (s.tape.length ? { ...s, cashMode: true, tab: 'billing' } : s)), [apply]);

  // Takes an entry off the tape and puts its amount back on the pad.
  const recall = useCallback(
    (id: number) =>
      apply((s) => {
        const entry = s.tape.find((e) => e.id === id);
        if (!entry) return s;
        const tape = s.tape.filter((e) => e.id !== id);
        const text = String(entry.amount);
        if (entry.kind === 'gst') return { ...s, tape, tab: 'gst', gstText: text };
        return { ...s, tape, tab: 'billing', cashMode: false, qty: null, lastLine: null, itemText: text };
      }),
    [apply],
  );

  const remove = useCallback((id: number) => apply((s) => ({ ...s, tape: s.tape.filter((e) => e.id !== id) })), [apply]);

  const clearTape = useCallback(() => apply((s) => ({ ...s, tape: [], cashMode: false })), [apply]);

  return { pad, press, selectTab, setQtyMode, startCash, recall, remove, clearTape };
}
