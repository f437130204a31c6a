import { call } from '../../lib/api';
import type { Bill, SaleMode } from '../../lib/contract/index.gen';

// An empty bill: no lines, the given mode, no buyer; the date and time are
// stamped when it is paid for (Scan & sell) or as the dialog opens.
export function freshBill(mode: SaleMode): Bill {
  return { lines: [], mode, collected: true };
}

function twoDigits(n: number): string {
  return String(n).padStart(2, '0');
}

// The business's date and the clock's HH:MM for a sale made now.
export async function saleStamp(): Promise<{ date: string; time: string }> {
  const now = new Date();
  const date = await call('todayISO');
  return { date, time: `${twoDigits(now.getHours())}:${twoDigits(now.getMinutes())}` };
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
