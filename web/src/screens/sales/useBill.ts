import { useCallback, useRef, useState } from 'react';

import { call, errorText, fieldsFollowedBy } from '../../lib/api';
import type { Bill, BillPick, BillPickOutcome, BillQuote } from '../../lib/contract/index.gen';
import { useCoreQuery } from '../../lib/useCore';
import { useInOrder } from '../../lib/useInOrder';

export interface BillState {
  bill: Bill;
  quote: BillQuote | undefined;
  error: string | null;
  // Puts a product or a code on the bill; null when the core refused (the sentence is in `error`).
  pick: (p: BillPick) => Promise<BillPickOutcome | null>;
  // Changes the bill as typed (quantities, prices, buyer, mode).
  edit: (change: (b: Bill) => Bill) => void;
  // Waits for every pick still under way and gives the bill as it stands.
  settled: () => Promise<Bill>;
}

// The bill being built at the counter lives on the screen; what it comes to
// (line texts, total, profit, stock warnings, the sale to save) is the core's
// quote of it. Picks run one after another, each on the bill the one before
// answered, so codes a scanner types in quick succession are all counted.
// A pick's answer carries the new bill's quote, taken for that bill instead
// of asking again; a bill the screen changed itself, and any bill once the
// data it is priced from changed, is quoted by asking.
export function useBill(start: () => Bill): BillState {
  const [bill, setBill] = useState<Bill>(start);
  const given = useRef<{ bill: Bill; quote: BillQuote } | null>(null);
  const [error, setError] = useState<string | null>(null);
  const billRef = useRef(bill);
  const inOrder = useInOrder();

  const put = useCallback((next: Bill) => {
    billRef.current = next;
    setBill(next);
  }, []);

  const pick = useCallback(
    (p: BillPick) =>
      inOrder.run(async () => {
        try {
          const out = await call('addToBill', billRef.current, p);
          setError(null);
          given.current = { bill: out.bill, quote: out.quote };
          put(out.bill);
          return out;
        } catch (err: unknown) {
          setError(errorText(err));
          return null;
        }
      }),
    [inOrder, put],
  );

  const edit = useCallback(
    (change: (b: Bill) => Bill) => {
      void inOrder.run(() => put(change(billRef.current)));
    },
    [inOrder, put],
  );

  const settled = useCallback(async () => {
    await inOrder.settled();
    return billRef.current;
  }, [inOrder]);

  const quote = useCoreQuery(
    () => {
      const g = given.current;
      if (g?.bill !== bill) return call('quoteSale', bill);
      given.current = null;
      return Promise.resolve(g.quote);
    },
    [bill],
    fieldsFollowedBy('quoteSale'),
  );
  return { bill, quote: quote.data, error: error ?? quote.error, pick, edit, settled };
}
