// The activity log against the real program: what inventory work leaves in
// it, undo, secrets in a difference, tracing, filters and the CSV export.
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

import { expect, test, type Locator, type Page } from '@playwright/test';

import { coreCallAt, coreResultAt, openAppAt, openVault, screenPicture, TEST_BUSINESS } from './app';
import { startBrisko, type Running } from './harness';

let own: Running;

test.beforeAll(async () => {
  own = await startBrisko();
  await openVault(own);
});

test.afterAll(async () => {
  await own?.stop();
});

const core = <T = unknown>(op: string, ...args: unknown[]) => coreResultAt<T>(own, op, ...args);

function entry(page: Page, action: string, text?: string): Locator {
  const all = page.locator(`[data-testid="aud-entry"][data-action="${action}"]`);
  return text ? all.filter({ hasText: text }) : all;
}

async function openEntry(e: Locator): Promise<Locator> {
  await e.locator('.aud-entry-head').click();
  const body = e.getByTestId('aud-entry-body');
  await expect(body).toBeVisible();
  return body;
}

// The cells of a CSV text: quoted cells with doubled quotes, commas between
// cells, line feeds between rows.
function parseCsv(text: string): string[][] {
  const rows: string[][] = [];
  let row: string[] = [];
  let cell = '';
  let i = 0;
  let quoted = false;
  while (i < text.length) {
    const ch = text[i]!;
    if (quoted) {
      if (ch === '"' && text[i + 1] === '"') {
        cell += '"';
        i += 2;
        continue;
      }
      if (ch === '"') quoted = false;
      else cell += ch;
    } else if (ch === '"') quoted = true;
    else if (ch === ',') {
      row.push(cell);
      cell = '';
    } else if (ch === '\n') {
      row.push(cell);
      rows.push(row);
      row = [];
      cell = '';
    } else throw new Error(`unquoted text at ${i}: ${text.slice(i, i + 20)}`);
    i++;
  }
  row.push(cell);
  rows.push(row);
  return rows;
}

test('adding, adjusting and moving an item each leave an entry with its action, actor and changes', async ({ page }) => {
  const gd = await core<string>('saveGodown', 'Side room');
  await openAppAt(page, own, '/inventory');
  await page.getByTestId('iv-add').click();
  const form = page.getByTestId('ed-dialog');
  await form.getByTestId('ed-name').fill('Audit jaggery');
  await form.getByTestId('ed-price').fill('60');
  await form.getByTestId('ed-stock').fill('10');
  await form.getByTestId('ed-save').click();
  await expect(page.getByTestId('toast')).toHaveText('Item added');

  const itemRow = page.getByTestId('iv-row').filter({ hasText: 'Audit jaggery' });
  await itemRow.getByRole('button', { name: 'Adjust stock of Audit jaggery' }).click();
  const adjust = page.getByTestId('mv-dialog');
  await adjust.getByTestId('mv-kind').getByRole('button', { name: 'Wastage' }).click();
  await adjust.getByTestId('mv-qty').fill('2');
  await adjust.getByTestId('mv-note').fill('Rats got in');
  await adjust.getByTestId('mv-save').click();
  await expect(page.getByTestId('toast')).toHaveText('Stock updated');

  await itemRow.getByTestId('iv-row-open').click();
  const moves = page.getByTestId('dt-godowns');
  await moves.getByTestId('dt-move-to').selectOption(gd);
  await moves.getByTestId('dt-move-qty').fill('3');
  await moves.getByTestId('dt-move').click();
  await expect(page.getByTestId('toast')).toHaveText('3 pcs moved to Side room');

  await page.goto(`${own.origin}/audit`);
  await expect(page.getByRole('heading', { level: 1, name: 'Activity & audit logs' })).toBeVisible();
  await page.getByTestId('aud-search').fill('Audit jaggery');
  await expect(page.getByTestId('aud-entry')).toHaveCount(3);

  const created = entry(page, 'inventory.product_create', 'Audit jaggery');
  await expect(created.getByTestId('aud-actor')).toHaveText(TEST_BUSINESS);
  await expect(created).toContainText('Owner');
  const createdBody = await openEntry(created);
  await expect(createdBody).toContainText('Entity Target');
  await expect(createdBody).toContainText('Point-in-time event or record creation. No prior state was overwritten.');

  const adjusted = entry(page, 'inventory.stock_adjust', 'Audit jaggery');
  await expect(adjusted).toContainText('Reason: Rats got in');
  const adjustedBody = await openEntry(adjusted);
  const stockRow = adjustedBody.getByTestId('aud-diff').locator('tbody tr').filter({ hasText: 'stock' });
  await expect(stockRow.locator('td')).toHaveText(['10', '8']);

  const moved = entry(page, 'inventory.transfer', 'Audit jaggery');
  await expect(moved).toContainText('Audit jaggery: Transfer 3 Main → Side room');
  const movedBody = await openEntry(moved);
  await expect(movedBody.getByTestId('aud-diff')).toContainText('stockAt');
  await expect(movedBody.getByTestId('aud-diff')).toContainText(`{"${gd}":3}`);

  // The module chip keeps only inventory work.
  await page.getByTestId('aud-search').fill('');
  await page.getByTestId('aud-modules').getByRole('button', { name: 'Security & Auth' }).click();
  await expect(entry(page, 'inventory.product_create')).toHaveCount(0);
  await page.getByTestId('aud-modules').getByRole('button', { name: 'Inventory' }).click();
  await expect(entry(page, 'inventory.product_create', 'Audit jaggery')).toHaveCount(1);
});

test('undoing "item created" for an item nobody used removes the item', async ({ page }) => {
  const id = await core<string>('addProduct', { name: 'Undo candles', price: 5, stock: 12 });
  await openAppAt(page, own, '/audit');
  await page.getByTestId('aud-search').fill('Undo candles');
  const created = entry(page, 'inventory.product_create', 'Undo candles');
  const body = await openEntry(created);
  await expect(body.getByTestId('aud-undo')).toContainText('It is reversed in the app');
  await body.getByTestId('aud-undo-btn').click();
  const dialog = page.getByTestId('aud-undo-dialog');
  await expect(dialog.getByRole('heading', { name: 'Undo this entry?' })).toBeVisible();
  await dialog.getByRole('button', { name: 'Undo entry' }).click();
  await expect(page.getByTestId('toast')).toHaveText('Entry undone');
  await expect(dialog).toBeHidden();
  await expect(created).toContainText('Undone');
  await expect(created.getByTestId('aud-undone')).toContainText(`Undone · ${TEST_BUSINESS}`);
  expect(await core('itemDetails', id)).toBeNull();
  await expect(entry(page, 'activity.undo', 'Undid: ')).toHaveCount(1);
});

test('a PIN in a difference reads [REDACTED] on both sides', async ({ page }) => {
  await core('addAuditLog', {
    action: 'settings.business_update',
    module: 'settings',
    entityType: 'business',
    entityId: 'biz-pin-test',
    summary: 'Changed the counter PIN',
    diff: { counterPin: { old: '4321', new: '8765' }, city: { old: 'Pune', new: 'Nashik' } },
  });
  await openAppAt(page, own, '/audit');
  await page.getByTestId('aud-search').fill('counter PIN');
  const body = await openEntry(entry(page, 'settings.business_update', 'counter PIN'));
  const pinRow = body.getByTestId('aud-diff').locator('tbody tr').filter({ hasText: 'counterPin' });
  await expect(pinRow.locator('td')).toHaveText(['[REDACTED]', '[REDACTED]']);
  await expect(body.getByTestId('aud-diff').locator('tbody tr').filter({ hasText: 'city' }).locator('td')).toHaveText(['Pune', 'Nashik']);
  await expect(body).not.toContainText('4321');
  await expect(body).not.toContainText('8765');
});

test('tracing, the filters and the empty list', async ({ page }) => {
  await core('addAuditLog', { action: 'settings.business_update', module: 'settings', summary: 'Traced step one', correlationId: 'op_trace_test_1' });
  await core('addAuditLog', { action: 'settings.business_update', module: 'settings', summary: 'Traced step two', correlationId: 'op_trace_test_1' });
  await core('addAuditLog', { action: 'settings.business_update', module: 'settings', summary: 'Failed step', outcome: 'failure', failureReason: 'Disk was full' });
  await openAppAt(page, own, '/audit');
  await expect(page.getByTestId('aud-fig-total')).not.toContainText('—');

  const one = entry(page, 'settings.business_update', 'Traced step one');
  const body = await openEntry(one);
  await body.getByRole('button', { name: 'Trace' }).click();
  await expect(page.getByTestId('aud-trace')).toHaveText('Trace: op_trace_test_1');
  await expect(page.getByTestId('aud-entry')).toHaveCount(2);
  await page.getByRole('button', { name: 'Stop tracing' }).click();

  await page.getByTestId('aud-filters-toggle').click();
  await page.getByTestId('aud-outcome').selectOption('failure');
  await expect(page.getByTestId('aud-filters-toggle')).toContainText('1');
  await expect(page.getByTestId('aud-entry')).toHaveCount(1);
  const failed = page.getByTestId('aud-entry');
  await expect(failed).toContainText('Failed');
  await expect(await openEntry(failed)).toContainText('Failure Diagnostics: Disk was full');

  await page.getByTestId('aud-search').fill('no entry says this');
  await expect(page.getByTestId('aud-empty')).toContainText('No audit entries found');
  await expect(page.getByTestId('aud-export')).toBeDisabled();
  await page.getByRole('button', { name: 'Clear all filters' }).click();
  await expect(page.getByTestId('aud-search')).toHaveValue('');
  await expect(page.getByTestId('aud-filters-toggle')).not.toContainText('1');
});

test('Export CSV downloads the listed entries in 16 quoted columns', async ({ page }) => {
  await core('addProduct', { name: 'Chai "Gold" 250g', price: 120, stock: 3 });
  await openAppAt(page, own, '/audit');
  await page.getByTestId('aud-search').fill('Gold');
  await expect(page.getByTestId('aud-entry')).toHaveCount(1);
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByTestId('aud-export').click()]);
  expect(download.suggestedFilename()).toMatch(/^brisko-activity-log-test-traders-\d{4}-\d{2}-\d{2}\.csv$/);
  await expect(page.getByTestId('toast')).toHaveText(`${download.suggestedFilename()} is in your browser's downloads`);
  // The byte-order mark first, so a spreadsheet program reads ₹ and Indian scripts as UTF-8.
  const bytes = readFileSync(await download.path());
  expect([...bytes.subarray(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
  const text = bytes.subarray(3).toString('utf8');
  // Every cell is quoted: each row starts and ends with a quote.
  for (const line of text.split('\n')) expect(line).toMatch(/^".*"$/);
  const rows = parseCsv(text);
  expect(rows[0]).toEqual([
    'Timestamp (UTC)',
    'Local Date & Time',
    'Event ID',
    'Actor Type',
    'Actor Name',
    'Actor ID',
    'Module',
    'Action',
    'Entity Type',
    'Entity ID',
    'Outcome',
    'Summary',
    'Reason',
    'Source',
    'Correlation ID',
    'Diff Summary',
  ]);
  expect(rows).toHaveLength(2);
  const cells = rows[1]!;
  expect(cells).toHaveLength(16);
  expect(cells[7]).toBe('inventory.product_create');
  expect(cells[11]).toContain('Chai "Gold" 250g');
  expect(text).toContain('Chai ""Gold"" 250g');
});

test('no horizontal scrolling at 420 px wide, with an entry open', async ({ page }, info) => {
  mkdirSync(info.outputDir, { recursive: true });
  await core('addAuditLog', { action: 'settings.business_update', module: 'settings', summary: 'A summary long enough to need wrapping on a phone-sized window', diff: { addressLine: { old: 'Shop 12, Main Bazaar, Near Clock Tower', new: 'Shop 14, Main Bazaar, Opposite the Post Office' } } });
  await page.setViewportSize({ width: 420, height: 860 });
  await openAppAt(page, own, '/audit');
  await openEntry(entry(page, 'settings.business_update', 'phone-sized').first());
  await page.screenshot({ path: join(info.outputDir, 'audit-420.png'), fullPage: true });
  const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
  expect(overflow).toBeLessThanOrEqual(0);
});

for (const look of ['light', 'dark'] as const) {
  test(`the activity log reads well in the ${look} look`, async ({ page }, info) => {
    const shot = await startBrisko();
    try {
      await openVault(shot);
      const at = (op: string, ...args: unknown[]) => coreCallAt(shot, op, ...args);
      await at('setTheme', look);
      await at('addAuditLog', { action: 'security.permission_denied', module: 'security', summary: 'Opened Salary without access', outcome: 'denied' });
      await at('addAuditLog', { action: 'settings.business_update', module: 'settings', summary: 'Updated business profile', diff: { ownerPin: { old: 'x', new: 'y' }, city: { old: 'Indore', new: 'Bhopal' } } });
      const id = (await at('addProduct', { name: 'Tata Tea Gold 500g', price: 285, cost: 250, stock: 40, lowAt: 10 })).result as string;
      await at('adjustStock', id, -2, 'wastage', 'Packets torn', '', '');
      await at('updateProduct', id, { price: 290, mrp: 300 });
      await openAppAt(page, shot, '/audit');
      await expect(page.locator('html')).toHaveAttribute('data-theme', look);
      await openEntry(entry(page, 'inventory.product_update'));
      await page.mouse.move(0, 0);
      await screenPicture(page, info, `audit-${look}.png`, { animations: 'disabled' });
    } finally {
      await shot.stop();
    }
  });
}

// The log keeps the newest 1,000 entries; once older ones are dropped the
// screen and the CSV say how many and up to when, and a saved stock count
// is one of the entries.
test('the log says when the cap removed older entries, and a saved stock count is logged', async ({ page }) => {
  const mine = await startBrisko();
  try {
    await openVault(mine);
    const at = <T = unknown>(op: string, ...args: unknown[]) => coreResultAt<T>(mine, op, ...args);
    await openAppAt(page, mine, '/audit');
    await expect(page.getByTestId('aud-fig-total')).not.toContainText('—');
    await expect(page.getByTestId('aud-removed')).toHaveCount(0);

    for (let i = 0; i < 1005; i++) await at('addAuditLog', { action: 'settings.business_update', module: 'settings', summary: `Filler ${i}` });
    await expect(page.getByTestId('aud-fig-total')).toContainText(/1,?000/);
    await expect(page.getByTestId('aud-removed')).toContainText(/Older entries were removed on this device to keep the log small: \d+ in all, the newest of them from \d\d \w{3} \d{4}/);

    const [download] = await Promise.all([page.waitForEvent('download'), page.getByTestId('aud-export').click()]);
    const text = readFileSync(await download.path()).subarray(3).toString('utf8');
    expect(parseCsv(text)[0]![0]).toMatch(/^\d+ older entries were removed on this device to keep the newest 1000; the newest of them was from /);
    expect(parseCsv(text)[1]![0]).toBe('Timestamp (UTC)');

    const rice = await at<string>('addProduct', { name: 'Basmati Rice 5kg', price: 450, stock: 20 });
    expect(await at('saveStockCount', { [rice]: 18 })).toBe(1);
    const counted = entry(page, 'inventory.stock_count');
    await expect(counted).toContainText('Saved a stock count: 1 item corrected');
    await expect(await openEntry(counted)).toContainText('Basmati Rice 5kg');
  } finally {
    await mine.stop();
  }
});
