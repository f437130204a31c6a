// The counter's screen on the generated five-year business: from a product
// code typed into Scan & sell and Enter to its line (or its quantity) on
// screen, as a hand scanner types codes. Timed in the page, from the Enter
// key's event time (event.timeStamp, so time the key waited to be handled
// counts) with performance.now() on the same clock: to the first DOM change
// of the bill's lines (a MutationObserver), and to the end of the frame that
// paints it.
//
// Baselines measured in the same run, from the same page: one plain call
// over the bridge (todayISO, the page's own transport and key), and the call
// the screen makes for a code (addToBill, which answers the new bill's quote
// too) back to back with no screen in between. Target: the painted line's 95th
// percentile under 50 ms.
//
// Run by scripts/bench.sh (make bench) on a data folder that brisko_generate
// wrote (BRISKO_BENCH_DATA) and the program it built (BRISKO_BINARY).
import { expect, test, type Page } from '@playwright/test';

import { coreResultAt, openAppAt } from '../e2e/app';
import { startBrisko, type Running } from '../e2e/harness';

const PIN = '123456';
// Codes typed in all; they cycle over DISTINCT products, so the first pass
// adds lines and the later ones raise quantities on a bill of that many lines.
const CODES = 60;
const DISTINCT = 20;
const BASELINE_CALLS = 60;
// A cashier's pace between codes, and enough for the screen to be still
// again, so each code is timed on its own.
const PAUSE_MS = 150;

let own: Running;

test.beforeAll(async () => {
  const dataDir = process.env.BRISKO_BENCH_DATA;
  if (!dataDir) throw new Error('BRISKO_BENCH_DATA names no data folder: run this through scripts/bench.sh.');
  // A code not on the books would be looked up in the product databases; here they refuse at once.
  own = await startBrisko({
    dataDir,
    env: { BRISKO_CATALOGUE_FOOD_URL: 'http://127.0.0.1:1', BRISKO_CATALOGUE_BEAUTY_URL: 'http://127.0.0.1:1' },
  });
  await coreResultAt(own, 'checkVault');
  if ((await coreResultAt<boolean>(own, 'unlock', PIN)) !== true) throw new Error('The generated business did not open with its PIN.');
});

test.afterAll(async () => {
  await own?.stop();
});

interface Row {
  barcode: string;
  stock: number;
  archived: boolean;
}

// Codes of stocked products from the generated books, enough of each in
// stock that no line asks about stock.
async function productCodes(): Promise<string[]> {
  const view = await coreResultAt<{ rows: Row[] }>(own, 'inventoryView', { sort: 'name', limit: 500 });
  const codes = view.rows.filter((r) => r.barcode && !r.archived && r.stock >= CODES).map((r) => r.barcode);
  if (codes.length < DISTINCT) throw new Error(`The generated business has only ${codes.length} stocked products with codes.`);
  return codes.slice(0, DISTINCT);
}

function quantile(ms: readonly number[], q: number): number {
  const sorted = [...ms].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] ?? 0;
}

// Watches the bill's lines from the Enter key of the code box on: the next
// change of their keys or quantities gives the time from that key.
async function watchLines(page: Page): Promise<void> {
  await page.evaluate(() => {
    const w = window as unknown as { benchEnterAt: number };
    document.addEventListener(
      'keydown',
      (e) => {
        if (e.key === 'Enter' && (e.target as HTMLElement).matches('[data-testid="sl-code"], [data-testid="sl-code"] *')) w.benchEnterAt = e.timeStamp;
      },
      true,
    );
  });
}

interface Seen {
  // From the Enter key to the change of the lines in the page.
  dom: number;
  // ...and to the end of the frame that paints it: the task after the next
  // animation frame's callback, which runs once that frame is drawn.
  painted: number;
}

// Arms the watch for one code; `lineChanged` then waits for it.
async function armWatch(page: Page): Promise<void> {
  await page.evaluate(() => {
    const w = window as unknown as { benchEnterAt: number; benchChange: Promise<Seen> };
    const signature = () =>
      Array.from(document.querySelectorAll('[data-testid="sl-line"]'))
        .map((l) => `${l.getAttribute('data-key')}=${l.querySelector('[data-testid="sl-qty"]')?.textContent ?? ''}`)
        .join('|');
    const before = signature();
    w.benchEnterAt = -1;
    w.benchChange = new Promise<Seen>((done) => {
      const seen = new MutationObserver(() => {
        if (w.benchEnterAt < 0 || signature() === before) return;
        seen.disconnect();
        const dom = performance.now() - w.benchEnterAt;
        requestAnimationFrame(() => {
          const after = new MessageChannel();
          after.port1.onmessage = () => done({ dom, painted: performance.now() - w.benchEnterAt });
          after.port2.postMessage(null);
        });
      });
      seen.observe(document.querySelector('[data-testid="sl-pos"]')!, { subtree: true, childList: true, characterData: true });
    });
  });
}

async function lineChanged(page: Page): Promise<Seen> {
  return page.evaluate(() => (window as unknown as { benchChange: Promise<Seen> }).benchChange);
}

// The baselines, timed in the page with performance.now() around fetch.
async function pageBaselines(page: Page, codes: readonly string[]): Promise<{ plain: number[]; screenCalls: number[] }> {
  return page.evaluate(
    async ({ codes, calls }) => {
      const key = sessionStorage.getItem('tandora.token') ?? '';
      const call = async (op: string, ...args: unknown[]) => {
        const res = await fetch('/api/call', {
          method: 'POST',
          headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${key}` },
          body: JSON.stringify({ op, args }),
        });
        const reply = (await res.json()) as { ok: boolean; result?: { bill: unknown }; error?: string };
        if (!reply.ok) throw new Error(`${op}: ${reply.error}`);
        return reply.result;
      };
      const plain: number[] = [];
      for (let i = 0; i < calls; i++) {
        const t0 = performance.now();
        await call('todayISO');
        plain.push(performance.now() - t0);
      }
      const screenCalls: number[] = [];
      let bill: unknown = { lines: [], mode: 'cash' };
      for (let i = 0; i < calls; i++) {
        const t0 = performance.now();
        const out = await call('addToBill', bill, { code: codes[i % codes.length], from: 'typed' });
        bill = out!.bill;
        screenCalls.push(performance.now() - t0);
      }
      return { plain, screenCalls };
    },
    { codes, calls: BASELINE_CALLS },
  );
}

test('a code typed with Enter reaches the bill on screen', async ({ page }) => {
  test.setTimeout(300_000);
  const codes = await productCodes();
  await openAppAt(page, own, '/sales');
  await page.getByTestId('sl-open-scan').click();
  const pos = page.getByTestId('sl-pos');
  const box = pos.getByTestId('sl-code');
  await box.focus();
  await watchLines(page);

  const screen: Seen[] = [];
  for (let i = 0; i < CODES; i++) {
    await armWatch(page);
    await page.keyboard.type(codes[i % codes.length]!, { delay: 0 });
    await page.keyboard.press('Enter');
    screen.push(await lineChanged(page));
    await page.waitForTimeout(PAUSE_MS);
  }
  // Every code counted: the bill holds each product once, at its share of the codes.
  await expect(pos.getByTestId('sl-line')).toHaveCount(DISTINCT);
  await expect(pos.getByTestId('sl-qty').first()).toHaveText(`${CODES / DISTINCT} pcs`);

  const base = await pageBaselines(page, codes);
  const dom = screen.map((s) => s.dom);
  const painted = screen.map((s) => s.painted);
  const row: [string, number][] = [
    ['codes', CODES],
    ['enter_to_line_p50_ms', quantile(dom, 0.5)],
    ['enter_to_line_p95_ms', quantile(dom, 0.95)],
    ['enter_to_line_max_ms', Math.max(...dom)],
    ['enter_to_painted_p50_ms', quantile(painted, 0.5)],
    ['enter_to_painted_p95_ms', quantile(painted, 0.95)],
    ['enter_to_painted_max_ms', Math.max(...painted)],
    ['baseline_screen_calls_p50_ms', quantile(base.screenCalls, 0.5)],
    ['baseline_screen_calls_p95_ms', quantile(base.screenCalls, 0.95)],
    ['baseline_plain_call_p50_ms', quantile(base.plain, 0.5)],
    ['baseline_plain_call_p95_ms', quantile(base.plain, 0.95)],
  ];
  const cells = row.map(([name, v]) => [name, Number.isInteger(v) ? String(v) : v.toFixed(3)] as const);
  const widths = cells.map(([name, v]) => Math.max(name.length, v.length));
  console.log(cells.map(([name], i) => name.padStart(widths[i]!)).join(' '));
  console.log(cells.map(([, v], i) => v.padStart(widths[i]!)).join(' '));
});
