// The sales counter against the real program: Scan & sell driven by codes
// typed as a hand scanner types them, the credit list and its collection,
// deleting a sale, and the screen on a narrow window in both looks.
import { expect, test, type Page } from '@playwright/test';

import { coreResultAt, openAppAt, openVault, picturesInBothLooks } from './app';
import { startBrisko, type Running } from './harness';
import { decodeQr } from './qr';

let own: Running;

test.beforeAll(async () => {
  // A code not in stock is looked up in the product databases; here they refuse at once.
  own = await startBrisko({ env: { BRISKO_CATALOGUE_FOOD_URL: 'http://127.0.0.1:1', BRISKO_CATALOGUE_BEAUTY_URL: 'http://127.0.0.1:1' } });
  await openVault(own);
});

test.afterAll(async () => {
  await own?.stop();
});

const core = <T = unknown>(op: string, ...args: unknown[]) => coreResultAt<T>(own, op, ...args);

async function addItem(name: string, barcode: string, price: number, stock: number): Promise<string> {
  return core<string>('addProduct', { kind: 'product', name, sku: '', barcode, price, cost: price * 0.75, lowAt: 0, stock });
}

async function stockOf(id: string): Promise<number> {
  const d = await core<{ item: { stock: number } } | null>('itemDetails', id);
  if (!d) throw new Error(`item ${id} is gone`);
  return d.item.stock;
}

// A sale made the way the counter makes one, straight through the core.
async function sellThroughCore(lines: { productId: string; qty: number }[], extra: Record<string, unknown>): Promise<string> {
  const bill = { lines: lines.map((l, i) => ({ key: `k${i}`, ...l })), mode: 'cash', ...extra };
  const quote = await core<{ sale: unknown }>('quoteSale', bill);
  return core<string>('addSale', quote.sale, { overStock: true });
}

async function openSales(page: Page): Promise<void> {
  await openAppAt(page, own, '/sales');
  await expect(page.getByRole('heading', { level: 1, name: 'Sales & Products' })).toBeVisible();
}

test('codes typed at scanner speed all count, and the bill is paid by UPI', async ({ page }) => {
  const tea = await addItem('Tea 250g', '8901000000011', 120, 10);
  const soap = await addItem('Soap bar', '8901000000028', 40, 10);
  await openSales(page);
  await page.getByTestId('sl-open-scan').click();
  const pos = page.getByTestId('sl-pos');
  await expect(pos).toBeVisible();
  const code = pos.getByTestId('sl-code');
  await code.focus();
  // A hand scanner types each code and Enter within a few milliseconds.
  for (const c of ['8901000000011', '8901000000028', '8901000000011', '8901000000011', '12345678']) {
    await page.keyboard.type(c, { delay: 0 });
    await page.keyboard.press('Enter');
  }
  const lines = pos.getByTestId('sl-line');
  await expect(lines).toHaveCount(3);
  await expect(lines.filter({ hasText: 'Tea 250g' }).getByTestId('sl-qty')).toHaveText('3 pcs');
  await expect(lines.filter({ hasText: 'Soap bar' }).getByTestId('sl-qty')).toHaveText('1 pcs');
  await expect(code).toHaveValue('');
  // The unknown code became a line of its own, waiting for a price; it is taken off again.
  const unknown = lines.filter({ hasText: 'Item 345678' });
  await unknown.getByRole('button', { name: /One less/ }).click();
  await expect(lines).toHaveCount(2);

  await expect(pos.getByTestId('sl-review')).toHaveText(/Review & pay · ₹400/);
  await pos.getByTestId('sl-review').click();
  await expect(pos.getByTestId('sl-pay')).toBeVisible();
  await pos.getByTestId('sl-mode').getByRole('button', { name: 'UPI' }).click();
  await pos.getByTestId('sl-complete').click();
  await expect(pos.getByTestId('sl-done')).toBeVisible();
  await expect(pos.getByTestId('sl-done-sum')).toHaveText('₹400 · UPI');

  const view = await core<{ rows: { amount: number; badge: string }[] }>('salesView');
  expect(view.rows[0]).toMatchObject({ amount: 400, badge: 'upi' });
  expect(await stockOf(tea)).toBe(7);
  expect(await stockOf(soap)).toBe(9);

  // Scan next starts an empty bill; Esc leaves Scan & sell.
  await pos.getByTestId('sl-scan-next').click();
  await expect(pos.getByTestId('sl-line')).toHaveCount(0);
  await page.keyboard.press('Escape');
  await expect(pos).toBeHidden();
});

test('the code box says whether Enter adds a known item or starts a new one', async ({ page }) => {
  await addItem('Jeera 100g', '8901000000066', 45, 10);
  await openSales(page);
  await page.getByTestId('sl-open-scan').click();
  const pos = page.getByTestId('sl-pos');
  const code = pos.getByTestId('sl-code');
  const button = pos.getByTestId('sl-code-add');
  const matched = pos.getByText('Matched — press Enter to add.');
  await expect(button).toHaveText('Add');

  await code.fill('8901000000066');
  await expect(matched).toBeVisible();
  await expect(button).toHaveText('Add');
  // One more digit is a code the shop does not have.
  await code.pressSequentially('1');
  await expect(button).toHaveText('New item');
  await expect(matched).toBeHidden();
  await code.press('Backspace');
  await expect(matched).toBeVisible();

  // Taken with Enter, the box empties at once and says nothing of the code it held.
  await code.press('Enter');
  await expect(code).toHaveValue('');
  await expect(pos.getByTestId('sl-line')).toHaveCount(1);
  await expect(matched).toBeHidden();
  await expect(button).toHaveText('Add');
});

test('a bill rung up by codes and paid by UPI has a receipt whose QR pays the shop its amount', async ({ page }) => {
  expect(await core('setBusiness', { upiId: 'chai.point@okicici', upiName: 'Chai Point' })).toBe(true);
  await addItem('Ginger tea 100g', '8901000000042', 85, 10);
  await openSales(page);
  await page.getByTestId('sl-open-scan').click();
  const pos = page.getByTestId('sl-pos');
  await pos.getByTestId('sl-code').focus();
  for (let i = 0; i < 2; i++) {
    await page.keyboard.type('8901000000042', { delay: 0 });
    await page.keyboard.press('Enter');
  }
  await expect(pos.getByTestId('sl-review')).toHaveText(/Review & pay · ₹170/);
  await pos.getByTestId('sl-review').click();
  await pos.getByTestId('sl-mode').getByRole('button', { name: 'UPI' }).click();
  await pos.getByTestId('sl-complete').click();
  await pos.getByTestId('sl-done-receipt').click();
  await expect(page.getByTestId('receipt-card')).toContainText('₹170');
  expect(await decodeQr(page)).toBe('upi://pay?pa=chai.point%40okicici&pn=Chai%20Point&cu=INR&am=170.00');
});

test('a credit sale is listed under Credit until it is marked collected', async ({ page }) => {
  const rice = await addItem('Rice 5kg', '8901000000035', 300, 20);
  const id = await sellThroughCore([{ productId: rice, qty: 2 }], { mode: 'credit', customer: 'Sunita', collected: false });
  await openSales(page);
  const creditTab = page.getByRole('tab', { name: /^Credit \(₹600\)$/ });
  await creditTab.click();
  const row = page.getByTestId('sl-credit-row').filter({ hasText: 'Sunita' });
  await expect(row).toContainText('₹600');
  await expect(row).toContainText('not reminded');
  await row.getByTestId('sl-collect').click();
  const dialog = page.getByTestId('sl-collect-dialog');
  await dialog.getByTestId('sl-via').getByRole('button', { name: 'UPI' }).click();
  await dialog.getByRole('button', { name: 'Mark collected via UPI' }).click();
  await expect(dialog).toBeHidden();
  await expect(row).toHaveCount(0);
  const detail = await core<{ sale: Record<string, unknown> }>('saleDetail', id);
  expect(detail.sale).toMatchObject({ collected: true, collectedMode: 'UPI' });
});

test('deleting a sale asks first, and only then puts its stock back', async ({ page }) => {
  const oil = await addItem('Oil 1L', '8901000000042', 150, 5);
  const id = await sellThroughCore([{ productId: oil, qty: 2 }], { customer: 'Ravi' });
  expect(await stockOf(oil)).toBe(3);
  await openSales(page);
  const row = page.locator(`[data-testid="sl-sale-row"][data-id="${id}"]`);
  await row.click();
  const detail = page.getByTestId('sl-detail');
  await detail.getByTestId('sl-delete').click();
  const confirm = page.getByTestId('sl-delete-confirm');
  await expect(confirm).toContainText('Ravi');
  await confirm.getByRole('button', { name: 'Cancel' }).click();
  await expect(confirm).toBeHidden();
  expect(await core('saleDetail', id)).not.toBeNull();
  expect(await stockOf(oil)).toBe(3);

  await page.getByTestId('sl-detail').getByTestId('sl-delete').click();
  await page.getByTestId('sl-delete-confirm').getByRole('button', { name: 'Delete' }).click();
  await expect(page.getByTestId('toast')).toContainText('deleted');
  await expect(row).toHaveCount(0);
  expect(await core('saleDetail', id)).toBeNull();
  expect(await stockOf(oil)).toBe(5);
});

test('item tiles show the margin in rupees, and the short form keeps a website offer', async ({ page }) => {
  const id = await core<string>('addProduct', { kind: 'product', name: 'Kaju 250g', sku: 'KAJU', category: 'Dry fruit', price: 320, cost: 250, lowAt: 2, stock: 6 });
  await openSales(page);
  const tile = page.locator(`[data-testid="sl-tile"][data-id="${id}"]`);
  await expect(tile.getByTestId('sl-tile-margin')).toHaveText('· margin ₹70');

  await tile.getByRole('button', { name: 'Edit Kaju 250g' }).click();
  const form = page.getByTestId('sl-product-form');
  await form.getByTestId('sl-f-offer').fill('299');
  await form.getByTestId('sl-f-save').click();
  await expect(form).toBeHidden();
  const item = async () => (await core<{ item: Record<string, unknown> }>('itemDetails', id)).item;
  // What the short form does not show stays as it was.
  expect(await item()).toMatchObject({ offerPrice: 299, category: 'Dry fruit', stock: 6, price: 320 });

  await tile.getByRole('button', { name: 'Edit Kaju 250g' }).click();
  await expect(form.getByTestId('sl-f-offer')).toHaveValue('299');
  await form.getByTestId('sl-f-offer').fill('0');
  await form.getByTestId('sl-f-save').click();
  await expect(form.getByText('A website offer must be more than zero. Leave it empty for no offer.')).toBeVisible();
  await form.getByTestId('sl-f-offer').fill('');
  await form.getByTestId('sl-f-save').click();
  await expect(form).toBeHidden();
  expect(await item()).not.toHaveProperty('offerPrice');
  expect(await item()).toMatchObject({ category: 'Dry fruit' });
});

test('on a 420 px window nothing scrolls sideways, in the light and the dark look', async ({ page }, info) => {
  await addItem('Biscuits family pack with a long name', '8901000000059', 60, 12);
  await page.setViewportSize({ width: 420, height: 860 });
  await openSales(page);
  await expect(page.getByTestId('sl-tile').first()).toBeVisible();
  const overflow = () => page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
  expect(await overflow()).toBe(0);
  await picturesInBothLooks(page, info, own, 'sales-narrow');

  await page.getByTestId('sl-open-scan').click();
  const pos = page.getByTestId('sl-pos');
  await pos.getByTestId('sl-code').fill('8901000000059');
  await page.keyboard.press('Enter');
  await expect(pos.getByTestId('sl-line')).toHaveCount(1);
  expect(await overflow()).toBe(0);
  expect(await pos.evaluate((el) => el.scrollWidth - el.clientWidth)).toBe(0);
  await picturesInBothLooks(page, info, own, 'sales-scan-narrow');
});
