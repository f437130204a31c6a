// The inventory screen against the real program: items, stock moves,
// godowns, the stock count and the bulk actions, each checked in the core.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';

import { expect, test, type Locator, type Page } from '@playwright/test';

import { coreCallAt, coreResultAt, openAppAt, openVault, screenPicture, type Target } from './app';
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

async function addItem(item: Record<string, unknown>): Promise<string> {
  return core<string>('addProduct', { kind: 'product', sku: '', price: 10, cost: 6, lowAt: 0, ...item });
}

async function stockOf(id: string): Promise<number> {
  const d = await core<{ item: { stock: number } } | null>('itemDetails', id);
  if (!d) throw new Error(`item ${id} is gone`);
  return d.item.stock;
}

function row(page: Page, name: string): Locator {
  return page.getByTestId('iv-row').filter({ hasText: name });
}

async function openInventory(page: Page, at: Target = own): Promise<void> {
  await openAppAt(page, at, '/inventory');
  await expect(page.getByRole('heading', { level: 1, name: 'Inventory' })).toBeVisible();
}

test('a loose item kept in kilograms: 0.1 kg and then 0.2 kg more shows 0.3 kg', async ({ page }) => {
  await openInventory(page);
  await page.getByTestId('iv-add').click();
  const form = page.getByTestId('ed-dialog');
  await expect(form.getByRole('heading', { name: 'Add item' })).toBeVisible();
  await form.getByTestId('ed-name').fill('Basmati rice loose');
  await form.getByTestId('ed-sold').getByRole('button', { name: 'Loose / open' }).click();
  // A loose item in a whole-number unit is sold by the kilogram.
  await expect(form.getByTestId('ed-unit')).toHaveValue('kg');
  await form.getByTestId('ed-price').fill('120');
  await form.getByTestId('ed-cost').fill('90');
  await expect(form.getByTestId('ed-hints')).toContainText('Margin 25%');
  await expect(form.getByTestId('ed-hints')).toContainText('You make ₹30 on every kilogram sold');
  await form.getByTestId('ed-stock').fill('0.1');
  await form.getByTestId('ed-save').click();
  await expect(page.getByTestId('toast')).toHaveText('Item added');
  await expect(form).toBeHidden();
  await expect(row(page, 'Basmati rice loose').getByTestId('iv-row-stock')).toContainText('0.1 KG');

  await row(page, 'Basmati rice loose').getByRole('button', { name: 'Adjust stock of Basmati rice loose' }).click();
  const adjust = page.getByTestId('mv-dialog');
  await expect(adjust.getByRole('heading', { name: 'Adjust Basmati rice loose' })).toBeVisible();
  await adjust.getByTestId('mv-qty').fill('0.2');
  await expect(adjust.getByTestId('mv-preview')).toHaveText('After this change the shelf will hold 0.3 KG');
  await adjust.getByTestId('mv-save').click();
  await expect(page.getByTestId('toast')).toHaveText('Stock updated');
  await expect(row(page, 'Basmati rice loose').getByTestId('iv-row-stock')).toContainText('0.3 KG');
});

test('the item form refuses a missing price with the core sentence and saves with Ctrl+S', async ({ page }) => {
  await openInventory(page);
  await page.getByTestId('iv-add').click();
  const form = page.getByTestId('ed-dialog');
  await form.getByTestId('ed-name').fill('Parle-G 100g');
  await form.getByTestId('ed-save').click();
  await expect(form.getByTestId('ed-price')).toHaveAccessibleDescription('Selling price must be more than zero.');
  await form.getByTestId('ed-price').fill('10');
  await form.getByTestId('ed-barcode').fill('8901719110016');
  // The scanner's Enter after the code leaves the form open.
  await form.getByTestId('ed-barcode').press('Enter');
  await expect(form).toBeVisible();
  await form.getByTestId('ed-price').press('Control+s');
  await expect(page.getByTestId('toast')).toHaveText('Item added');
  await expect(form).toBeHidden();
  const ids = await core<string[]>('filterInventory', { search: '8901719110016' });
  expect(ids).toHaveLength(1);
  const d = await core<{ item: { name: string; price: number; barcode: string; lowAt: number } }>('itemDetails', ids[0]);
  // A new item proposes a reorder level of 5.
  expect(d.item).toMatchObject({ name: 'Parle-G 100g', price: 10, barcode: '8901719110016', lowAt: 5 });
});

test('a photo is scaled down in the page and kept as a JPEG', async ({ page }) => {
  const id = await addItem({ name: 'Photo soap', stock: 4 });
  await openInventory(page);
  await row(page, 'Photo soap').getByTestId('iv-row-open').click();
  await page.getByTestId('dt-edit').click();
  const form = page.getByTestId('ed-dialog');
  await expect(form.getByTestId('ed-name')).toHaveValue('Photo soap');
  // A 600 × 300 picture drawn in the page stands in for a camera photo.
  const png = await page.evaluate(() => {
    const c = document.createElement('canvas');
    c.width = 600;
    c.height = 300;
    const g = c.getContext('2d')!;
    g.fillStyle = '#c0392b';
    g.fillRect(0, 0, 600, 300);
    return c.toDataURL('image/png').split(',')[1]!;
  });
  await form.getByTestId('ed-photo-file').setInputFiles({ name: 'soap.png', mimeType: 'image/png', buffer: Buffer.from(png, 'base64') });
  await expect(form.getByTestId('ed-photo-img')).toHaveAttribute('src', /^data:image\/jpeg;base64,/);
  await form.getByTestId('ed-photo-file').setInputFiles({ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('not a picture') });
  await expect(form.getByText('Could not read that image. Try another photo.')).toBeVisible();
  await form.getByTestId('ed-save').click();
  await expect(page.getByTestId('toast')).toHaveText('Item updated');
  const d = await core<{ item: { image: string; stock: number } }>('itemDetails', id);
  expect(d.item.image).toMatch(/^data:image\/jpeg;base64,/);
  const size = await page.evaluate(async (src) => {
    const img = new Image();
    img.src = src;
    await img.decode();
    return [img.naturalWidth, img.naturalHeight];
  }, d.item.image);
  expect(size).toEqual([320, 160]);
  // "Stock now" left blank keeps the stock.
  expect(d.item.stock).toBe(4);
});

test('a godown that holds stock cannot be deleted; an empty one can', async ({ page }) => {
  const gd = await core<string>('saveGodown', 'Cold room');
  await core<string>('saveGodown', 'Empty shed');
  const id = await addItem({ name: 'Amul butter 500g', stock: 6 });
  await core('transferStock', id, '', gd, 2);

  await openInventory(page);
  await page.getByTestId('iv-godowns').click();
  const dialog = page.getByTestId('gd-dialog');
  const cold = dialog.getByTestId('gd-row').filter({ hasText: 'Cold room' });
  await expect(cold).toContainText('1 item in stock');
  await cold.getByRole('button', { name: 'Delete Cold room' }).click();
  const confirm = page.getByTestId('gd-confirm');
  await expect(confirm.getByRole('heading', { name: 'Delete godown Cold room?' })).toBeVisible();
  await expect(confirm.getByTestId('gd-still-stock')).toHaveText('1 item still has stock here. Move it first, then delete.');
  await confirm.getByRole('button', { name: 'Delete' }).click();
  await expect(page.getByTestId('toast')).toHaveText('Cold room still has stock. Move it to another godown first.');
  await expect(cold).toBeVisible();
  expect((await core<{ name: string }[]>('godownList')).map((g) => g.name)).toContain('Cold room');

  const empty = dialog.getByTestId('gd-row').filter({ hasText: 'Empty shed' });
  await empty.getByRole('button', { name: 'Delete Empty shed' }).click();
  await page.getByTestId('gd-confirm').getByRole('button', { name: 'Delete' }).click();
  await expect(page.getByTestId('toast')).toHaveText('Godown Empty shed deleted');
  await expect(empty).toBeHidden();

  // A name already taken is refused with the core's sentence.
  await dialog.getByTestId('gd-name').fill('cold room');
  await dialog.getByTestId('gd-add').click();
  await expect(dialog.getByTestId('gd-error')).toHaveText('cold room already exists');
});

test('counting corrects only the items that were counted', async ({ page }) => {
  const a = await addItem({ name: 'Count soap', barcode: '8901030865278', stock: 10 });
  const b = await addItem({ name: 'Count tea', sku: 'TEA-250', stock: 5 });
  const c = await addItem({ name: 'Count sugar', stock: 3 });

  await openInventory(page);
  await page.getByTestId('iv-count').click();
  const dialog = page.getByTestId('bc-dialog');
  const code = dialog.getByTestId('bc-code');
  await code.fill('8901030865278');
  await code.press('Enter');
  const soap = dialog.getByTestId('bc-row').filter({ hasText: 'Count soap' });
  await expect(soap).toContainText('Books 10 pcs');
  await expect(soap.getByTestId('bc-counted')).toHaveValue('1');
  await soap.getByRole('button', { name: 'One more Count soap' }).click();
  await expect(soap.getByTestId('bc-counted')).toHaveValue('2');
  await soap.getByTestId('bc-counted').fill('7');
  await soap.getByTestId('bc-counted').press('Enter');
  await expect(soap.getByTestId('bc-counted')).toHaveValue('7');
  await expect(soap).toContainText('-3 pcs');

  // SKUs match too, ignoring case; a count equal to the books changes nothing.
  await code.fill('tea-250');
  await code.press('Enter');
  const tea = dialog.getByTestId('bc-row').filter({ hasText: 'Count tea' });
  await tea.getByTestId('bc-counted').fill('5');
  await tea.getByTestId('bc-counted').press('Enter');
  await expect(tea.getByTestId('bc-counted')).toHaveValue('5');

  await code.fill('NO-SUCH-CODE');
  await code.press('Enter');
  await expect(dialog.getByTestId('bc-unknown')).toContainText('NO-SUCH-CODE');

  // Closing and opening again carries on with the same count.
  await dialog.getByRole('button', { name: 'Close' }).click();
  await page.getByTestId('iv-count').click();
  await expect(page.getByTestId('bc-dialog').getByTestId('bc-row')).toHaveCount(2);

  await expect(page.getByTestId('bc-save')).toHaveText('Save count (1 change)');
  await page.getByTestId('bc-save').click();
  await expect(page.getByTestId('toast')).toHaveText('Stock count saved: 1 item corrected');
  expect([await stockOf(a), await stockOf(b), await stockOf(c)]).toEqual([7, 5, 3]);

  // A saved count starts afresh.
  await page.getByTestId('iv-count').click();
  await expect(page.getByTestId('bc-dialog').getByTestId('bc-row')).toHaveCount(0);
  await expect(page.getByTestId('bc-save')).toHaveText('Nothing to correct yet');
});

// The count in the box is what is saved, however the box is left: straight
// to "Save count", by Tab, or with the "Set" shortcut.
for (const leave of ['save at once', 'Tab', 'Set'] as const) {
  test(`a count typed over a scan is the count saved (${leave})`, async ({ page }) => {
    const code = `89060${String(Date.now()).slice(-8)}`;
    const id = await addItem({ name: `Typed count ${leave}`, barcode: code, stock: 3 });
    await openInventory(page);
    await page.getByTestId('iv-count').click();
    const dialog = page.getByTestId('bc-dialog');
    await dialog.getByTestId('bc-reset').click();
    await dialog.getByTestId('bc-code').fill(code);
    await dialog.getByTestId('bc-code').press('Enter');
    const box = dialog.getByTestId('bc-row').getByTestId('bc-counted');
    await expect(box).toHaveValue('1');
    await box.fill('50');
    if (leave === 'Tab') await box.press('Tab');
    if (leave === 'Set') await dialog.getByTestId('bc-set').click();
    await page.getByTestId('bc-save').click();
    await expect(page.getByTestId('toast')).toHaveText('Stock count saved: 1 item corrected');
    expect(await stockOf(id)).toBe(50);
  });
}

test('removing more than is there says so in the preview, and the save asks "Save anyway"', async ({ page }) => {
  const back = await core<string>('saveGodown', 'Overflow room');
  const id = await addItem({ name: 'Wastage rice', stock: 120, cost: 98 });
  await core('transferStock', id, '', back, 100);

  await openInventory(page);
  await row(page, 'Wastage rice').getByRole('button', { name: 'Adjust stock of Wastage rice' }).click();
  const adjust = page.getByTestId('mv-dialog');
  await adjust.getByTestId('mv-kind').getByRole('button', { name: 'Wastage' }).click();
  const cases = [
    { godown: back, qty: '500', says: 'More than you have in stock: have 120 pcs, removing 500 pcs. Stock will go below zero.' },
    { godown: '', qty: '30', says: 'More than Main holds: have 20 pcs, removing 30 pcs. Main will go below zero.' },
    { godown: back, qty: '101', says: 'More than Overflow room holds: have 100 pcs, removing 101 pcs. The rest will come off Main.' },
    { godown: back, qty: '100', says: null },
  ];
  for (const c of cases) {
    await adjust.getByTestId('mv-godown').selectOption({ value: c.godown });
    await adjust.getByTestId('mv-qty').fill(c.qty);
    if (c.says) {
      await expect(adjust.getByTestId('mv-over')).toHaveText(c.says);
      await expect(adjust.getByTestId('mv-save')).toHaveText('Save anyway');
    } else {
      await expect(adjust.getByTestId('mv-preview')).toHaveText('After this change the shelf will hold 20 pcs');
      await expect(adjust.getByTestId('mv-over')).toHaveCount(0);
      await expect(adjust.getByTestId('mv-save')).toHaveText('Save adjustment');
    }
  }

  // Saved anyway, the stock goes below zero as warned.
  await adjust.getByTestId('mv-godown').selectOption({ value: back });
  await adjust.getByTestId('mv-qty').fill('500');
  await expect(adjust.getByTestId('mv-save')).toHaveText('Save anyway');
  await adjust.getByTestId('mv-save').click();
  await expect(page.getByTestId('toast')).toHaveText('Stock updated');
  expect(await stockOf(id)).toBe(-380);
});

test('a refused item form puts the sentence under the field, in view, with the focus there', async ({ page }) => {
  await openInventory(page);
  const cases = [
    { fill: {}, field: 'ed-name', says: 'Give the item a name.' },
    { fill: { 'ed-name': 'Refused biscuits' }, field: 'ed-price', says: 'Selling price must be more than zero.' },
    { fill: { 'ed-name': 'Refused biscuits', 'ed-price': '10', 'ed-stock': '1e999' }, field: 'ed-stock', says: 'Stock must be a number.' },
  ];
  for (const c of cases) {
    await page.getByTestId('iv-add').click();
    const form = page.getByTestId('ed-dialog');
    for (const [testId, value] of Object.entries(c.fill)) await form.getByTestId(testId).fill(value);
    // Saved from the end of the form, where the first fields are out of view.
    await form.getByRole('button', { name: 'Cancel' }).scrollIntoViewIfNeeded();
    await form.getByTestId('ed-save').click();
    const field = form.getByTestId(c.field);
    await expect(field).toHaveAccessibleDescription(c.says);
    await expect(field).toBeFocused();
    await expect(field).toBeInViewport();
    await expect(form.getByTestId('ed-error')).toHaveCount(0);
    // Typing into the field takes the sentence away.
    await page.keyboard.type('7');
    await expect(field).not.toHaveAccessibleDescription(c.says);
    await form.getByRole('button', { name: 'Cancel' }).click();
    await expect(form).toBeHidden();
  }

  // A refusal that belongs to no one field stands in the form's own line, in view and focused.
  const id = await addItem({ name: 'Deleted while edited', stock: 1 });
  await openInventory(page);
  await row(page, 'Deleted while edited').getByTestId('iv-row-open').click();
  await page.getByTestId('dt-edit').click();
  const form = page.getByTestId('ed-dialog');
  await expect(form.getByTestId('ed-name')).toHaveValue('Deleted while edited');
  await core('deleteProduct', id);
  await form.getByTestId('ed-save').click();
  await expect(form.getByTestId('ed-error')).toHaveText('That item is no longer in the list.');
  await expect(form.getByTestId('ed-error')).toBeFocused();
  await expect(form.getByTestId('ed-error')).toBeInViewport();
});

test('an item without a cost shows no margin rather than 100%', async ({ page }) => {
  await addItem({ name: 'Margin with cost', price: 100, cost: 80 });
  await addItem({ name: 'Margin without cost', price: 100, cost: 0 });
  await openInventory(page);
  await expect(row(page, 'Margin with cost').getByTestId('iv-row-margin')).toHaveText('20%');
  await expect(row(page, 'Margin without cost').getByTestId('iv-row-margin')).toHaveText('—');
  await row(page, 'Margin without cost').getByTestId('iv-row-open').click();
  await expect(page.getByTestId('dt-dialog').getByTestId('dt-margin')).toHaveText('Margin—');
});

test('a code the count does not know is listed, and "Add item" makes it an item carrying its count', async ({ page }) => {
  await openInventory(page);
  await page.getByTestId('iv-count').click();
  const dialog = page.getByTestId('bc-dialog');
  await dialog.getByTestId('bc-reset').click();
  for (let i = 0; i < 2; i++) {
    await dialog.getByTestId('bc-code').fill('8906001234567');
    await dialog.getByTestId('bc-code').press('Enter');
  }
  const unknown = dialog.getByTestId('bc-unknown');
  await expect(unknown).toContainText('8906001234567');
  await expect(unknown).toContainText('× 2');
  await unknown.getByRole('button', { name: 'Add item' }).click();
  await unknown.getByLabel('Item name').fill('Count new biscuits');
  await unknown.getByLabel('Selling price').fill('25');
  await unknown.getByRole('button', { name: 'Add item' }).last().click();
  await expect(dialog.getByTestId('bc-unknown')).toBeHidden();
  const made = dialog.getByTestId('bc-row').filter({ hasText: 'Count new biscuits' });
  await expect(made.getByTestId('bc-counted')).toHaveValue('2');
  await expect(made).toContainText('Books 0 pcs');
  await page.getByTestId('bc-save').click();
  await expect(page.getByTestId('toast')).toHaveText('Stock count saved: 1 item corrected');
  const ids = await core<string[]>('filterInventory', { search: '8906001234567' });
  expect(ids).toHaveLength(1);
  expect(await stockOf(ids[0]!)).toBe(2);
});

test('a scanner typing codes faster than the answers come counts every one', async ({ page }) => {
  await addItem({ name: 'Fast scan salt', barcode: '8901725181222', stock: 1 });
  await openInventory(page);
  await page.getByTestId('iv-count').click();
  const dialog = page.getByTestId('bc-dialog');
  await dialog.getByTestId('bc-reset').click();
  await dialog.getByTestId('bc-code').click();
  // A hardware scanner is a keyboard: the code, Enter, and the next code at once.
  for (let i = 0; i < 6; i++) await page.keyboard.type('8901725181222\n', { delay: 0 });
  const salt = dialog.getByTestId('bc-row').filter({ hasText: 'Fast scan salt' });
  await expect(salt.getByTestId('bc-counted')).toHaveValue('6');
  await expect(dialog.getByTestId('bc-code')).toHaveValue('');
  await expect(dialog.getByTestId('bc-unknown')).toBeHidden();
});

test('ticking items and setting a category, archiving and deleting them together', async ({ page }) => {
  const x = await addItem({ name: 'Bulk pen blue', stock: 1 });
  const y = await addItem({ name: 'Bulk pen red', stock: 1 });
  await openInventory(page);
  await page.getByTestId('iv-search').fill('Bulk pen');
  await expect(page.getByTestId('iv-row')).toHaveCount(2);
  await row(page, 'Bulk pen blue').getByRole('checkbox').check();
  await expect(page.getByTestId('iv-selbar')).toContainText('1 selected');
  await page.getByTestId('iv-select-all').click();
  await expect(page.getByTestId('iv-selbar')).toContainText('2 selected');

  await page.getByTestId('iv-bulk').click();
  const bulk = page.getByTestId('bk-dialog');
  await bulk.getByTestId('bk-category').fill('Stationery');
  await bulk.getByRole('button', { name: 'Apply' }).first().click();
  await expect(page.getByTestId('toast')).toHaveText('Category set (2 changed)');
  for (const id of [x, y]) expect((await core<{ item: { category: string } }>('itemDetails', id)).item.category).toBe('Stationery');
  await expect(page.getByTestId('iv-category-chips').getByRole('button', { name: 'Stationery' })).toBeVisible();

  await row(page, 'Bulk pen blue').getByRole('checkbox').check();
  await row(page, 'Bulk pen red').getByRole('checkbox').check();
  await page.getByTestId('iv-bulk').click();
  await page.getByTestId('bk-dialog').getByRole('button', { name: 'Archive' }).click();
  await expect(page.getByTestId('toast')).toHaveText('Archived (2)');
  await expect(page.getByTestId('iv-row')).toHaveCount(0);
  await page.getByTestId('iv-segments').getByRole('button', { name: /Archived/ }).click();
  await expect(page.getByTestId('iv-row')).toHaveCount(2);

  await row(page, 'Bulk pen red').getByRole('checkbox').check();
  await page.keyboard.press('Escape');
  await expect(page.getByTestId('iv-selbar')).toBeHidden();
  await row(page, 'Bulk pen red').getByRole('checkbox').check();
  await page.getByTestId('iv-bulk').click();
  await page.getByTestId('bk-delete').click();
  await expect(page.getByTestId('bk-confirm').getByRole('heading', { name: 'Delete 1 item for good?' })).toBeVisible();
  await page.getByTestId('bk-confirm').getByRole('button', { name: 'Delete' }).click();
  await expect(page.getByTestId('toast')).toHaveText('Deleted (1)');
  expect(await core('itemDetails', y)).toBeNull();
});

test('the list: search, segments with counts from the core, sort and the godown chip', async ({ page }) => {
  const own2 = await startBrisko();
  try {
    await openVault(own2);
    const at = (op: string, ...args: unknown[]) => coreCallAt(own2, op, ...args);
    await at('addProduct', { name: 'Zeera 100g', price: 40, cost: 30, stock: 0, lowAt: 5 });
    await at('addProduct', { name: 'Ajwain 100g', price: 50, cost: 20, stock: 3, lowAt: 5 });
    const hing = (await at('addProduct', { name: 'Hing 50g', price: 90, cost: 60, stock: 20, lowAt: 5 })).result as string;
    const gd = (await at('saveGodown', 'Shop floor')).result as string;
    await at('transferStock', hing, '', gd, 4);

    await openInventory(page, own2);
    await expect(page.getByTestId('iv-fig-low')).toContainText('1');
    await expect(page.getByTestId('iv-fig-out')).toContainText('1');
    await expect(page.getByTestId('iv-stock-alert')).toContainText('1 out of stock');
    await expect(page.getByTestId('iv-stock-alert')).toContainText('1 running low');
    await page.getByTestId('iv-stock-alert').getByRole('button', { name: '1 out of stock' }).click();
    await expect(page.getByTestId('iv-row')).toHaveCount(1);
    await expect(page.getByTestId('iv-row')).toContainText('Zeera 100g');
    await page.getByTestId('iv-segments').getByRole('button', { name: /^All/ }).click();

    const names = () => page.getByTestId('iv-row').locator('.iv-name-text').allTextContents();
    await expect(page.getByTestId('iv-sort')).toHaveText('Recent');
    await page.getByTestId('iv-sort').click();
    await expect(page.getByTestId('iv-sort')).toHaveText('A to Z');
    await expect.poll(names).toEqual(['Ajwain 100g', 'Hing 50g', 'Zeera 100g']);
    await page.getByTestId('iv-sort').click();
    await expect(page.getByTestId('iv-sort')).toHaveText('Lowest');
    await expect.poll(names).toEqual(['Zeera 100g', 'Ajwain 100g', 'Hing 50g']);

    await page.getByTestId('iv-godown-chips').getByRole('button', { name: 'Shop floor' }).click();
    await expect(page.getByTestId('iv-row')).toHaveCount(1);
    await expect(page.getByTestId('iv-row-stock')).toContainText('4 pcs in Shop floor · 20 pcs total');
    await page.getByTestId('iv-godown-chips').getByRole('button', { name: 'All godowns' }).click();

    await page.getByTestId('iv-search').fill('ajw');
    await expect(page.getByTestId('iv-row')).toHaveCount(1);
    await page.getByTestId('iv-search').fill('nothing like this');
    await expect(page.getByTestId('iv-empty')).toContainText('No items match');
    await page.getByRole('button', { name: 'Clear filters' }).click();
    await expect(page.getByTestId('iv-row')).toHaveCount(3);
  } finally {
    await own2.stop();
  }
});

test('item details: batches, the expired batch written off, and stock moved between godowns', async ({ page }) => {
  const gd = await core<string>('saveGodown', 'Medical store');
  const id = await addItem({ name: 'Crocin 500 strip', batchTrack: true, stock: 13, cost: 20, price: 30 });
  await core('tagBatch', id, 'OLD1', '2020-01', 5);

  await openInventory(page);
  await row(page, 'Crocin 500 strip').getByTestId('iv-row-open').click();
  const d = page.getByTestId('dt-dialog');
  const batches = d.getByTestId('dt-batches');
  await expect(batches).toContainText('Batch OLD1');
  await expect(batches).toContainText('Expired');
  await expect(batches).toContainText('No batch (old stock, sold first)');
  await batches.getByRole('button', { name: 'Write off' }).click();
  await page.getByRole('dialog', { name: 'Write off batch OLD1?' }).getByRole('button', { name: 'Write off' }).click();
  await expect(page.getByTestId('toast')).toHaveText('Batch OLD1 written off');
  await expect(d.getByTestId('dt-shelf')).toContainText('8 pcs');

  const godowns = d.getByTestId('dt-godowns');
  await godowns.getByTestId('dt-move-to').selectOption(gd);
  await godowns.getByTestId('dt-move-qty').fill('20');
  await godowns.getByTestId('dt-move').click();
  await expect(godowns.getByTestId('dt-move-error')).toHaveText('Main has only 8 pcs.');
  await godowns.getByTestId('dt-move-qty').fill('3');
  await godowns.getByTestId('dt-move').click();
  await expect(page.getByTestId('toast')).toHaveText('3 pcs moved to Medical store');
  await expect(godowns.getByTestId('dt-godown-row').filter({ hasText: 'Medical store' })).toContainText('3 pcs');
  await expect(d.getByTestId('dt-history')).toContainText('Godown transfer');
  await expect(d.getByTestId('dt-history')).toContainText('Wastage');
});

test('no horizontal scrolling at 420 px wide', async ({ page }, info) => {
  await addItem({ name: 'A rather long item name that has to wrap on a narrow phone screen', stock: 2, lowAt: 5 });
  await page.setViewportSize({ width: 420, height: 860 });
  await openInventory(page);
  await expect(page.getByTestId('iv-row').first()).toBeVisible();
  mkdirSync(info.outputDir, { recursive: true });
  await page.screenshot({ path: join(info.outputDir, 'inventory-420.png'), fullPage: true });
  const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
  expect(overflow).toBeLessThanOrEqual(0);
});

for (const look of ['light', 'dark'] as const) {
  test(`the inventory reads well in the ${look} look`, async ({ page }, info) => {
    const shot = await startBrisko();
    try {
      await openVault(shot);
      const at = (op: string, ...args: unknown[]) => coreCallAt(shot, op, ...args);
      await at('setTheme', look);
      await at('saveGodown', 'Back store');
      const items: Record<string, unknown>[] = [
        { name: 'Tata Salt 1kg', sku: 'SALT-1', category: 'Grocery', price: 28, cost: 24, stock: 140, lowAt: 20, pack: { unit: 'case', size: 24 } },
        { name: 'Fortune Sunflower Oil 1L', sku: 'OIL-1', category: 'Oil & Ghee', price: 165, cost: 148, stock: 6, lowAt: 10 },
        { name: 'Toor Dal', category: 'Grocery', unit: 'kg', loose: true, unitPrecision: 3, price: 142, cost: 118, stock: 36.5, lowAt: 10 },
        { name: 'Surf Excel 1kg', sku: 'SURF-1', category: 'Home care', price: 135, cost: 116, stock: 0, lowAt: 6 },
        { name: 'Dettol Soap 125g', category: 'Personal care', price: 52, cost: 41, stock: 48, lowAt: 12 },
      ];
      for (const it of items) await at('addProduct', { kind: 'product', ...it });
      const med = (await at('addProduct', { name: 'Digene Gel 200ml', category: 'Medicine', price: 120, cost: 90, stock: 4, lowAt: 2, batchTrack: true })).result as string;
      await at('tagBatch', med, 'DG-118', '2024-09', 4);

      await openAppAt(page, shot, '/inventory');
      await expect(page.locator('html')).toHaveAttribute('data-theme', look);
      await expect(page.getByTestId('iv-row')).toHaveCount(6);
      await page.mouse.move(0, 0);
      await screenPicture(page, info, `inventory-${look}.png`, { animations: 'disabled' });
      await row(page, 'Toor Dal').getByTestId('iv-row-open').click();
      await expect(page.getByTestId('dt-facts')).toBeVisible();
      await page.screenshot({ path: join(info.outputDir, `inventory-details-${look}.png`) });
      await page.getByTestId('dt-edit').click();
      await expect(page.getByTestId('ed-name')).toHaveValue('Toor Dal');
      await page.screenshot({ path: join(info.outputDir, `inventory-form-${look}.png`) });
    } finally {
      await shot.stop();
    }
  });
}
