// The running stock count of each business, kept while the program's page
// runs: closing and reopening the count dialog carries on where it was,
// until the count is saved or started over.
import type { StockCountTally } from '../../lib/contract/index.gen';

const tallies = new Map<string, StockCountTally>();

export function keptTally(businessId: string): StockCountTally | null {
  return tallies.get(businessId) ?? null;
}

export function keepTally(businessId: string, tally: StockCountTally | null): void {
  if (tally) tallies.set(businessId, tally);
  else tallies.delete(businessId);
}
