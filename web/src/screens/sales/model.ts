import { call } from '../../lib/api';
import type { Bill, SaleMode } from '../../lib/contract/index.gen';

// An empty bill: no lines, the given mode, no buyer; the date and time are
// stamped when it is paid for (Scan & sell) or as the dialog opens.
export function freshBill(mode: SaleMode): Bill {
  return { lines: [], mode, collected: true };
}

// The date and HH:MM for a sale made now, from the core's one clock.
export async function saleStamp(): Promise<{ date: string; time: string }> {
  const [date, time] = await Promise.all([call('todayISO'), call('nowHHMM')]);
  return { date, time };
}

export const SALE_MODES: readonly SaleMode[] = ['cash', 'upi', 'credit'];

const PRINT_AFTER_KEY = 'salePrintAfter';

// Whether the receipt opens after a sale is saved ("0" is off; on otherwise).
export function printAfterSave(): boolean {
  try {
    return window.localStorage.getItem(PRINT_AFTER_KEY) !== '0';
  } catch {
    return true;
  }
}

export function setPrintAfterSave(on: boolean): void {
  try {
    window.localStorage.setItem(PRINT_AFTER_KEY, on ? '1' : '0');
  } catch {
    // A browser that keeps nothing: the switch holds for this dialog only.
  }
}
