// The khata against the real program: money received from a party spread
// over its opening balance and bills, a cheque that bounces and one whose
// number is too short, two copies of one party merged from the banner, and a
// return from a counter sale that takes more than was sold.
import { expect, test, type Page } from '@playwright/test';

import { coreResultAt, openAppAt, openVault, picturesInBothLooks, settled } from './app';
import { startBrisko, type Running } from './harness';

let own: Running;

test.beforeAll(async () => {
  own = await startBrisko();
  await openVault(own);
});

test.afterAll(async () => {
  await own?.stop();
});

test.beforeEach(async ({ page }) => {
  // Reminders and statements open WhatsApp; the test never leaves the machine.
  await page.context().route(/^https:\/\/(wa\.me|api\.whatsapp\.com)\//, (r) => r.fulfill({ contentType: 'text/html', body: '<title>WhatsApp</title>' }));
});

const core = <T = unknown>(op: string, ...args: unknown[]) => coreResultAt<T>(own, op, ...args);

async function addItem(name: string, price: number, stock: number): Promise<string> {
  return core<string>('addProduct', { kind: 'product', name, sku: '', price, cost: price * 0.8, lowAt: 0, stock });
}

// A credit sale to `customer`, made the way the counter makes one.
async function creditSale(customer: string, phone: string, date: string, lines: { productId: string; qty: number }[]): Promise<string> {
  const bill = { lines: lines.map((l, i) => ({ key: `k${i}`, ...l })), mode: 'credit', collected: false, customer, custPhone: phone, date, time: '10:00' };
  const quote = await core<{ sale: unknown }>('quoteSale', bill);
  return core<string>('addSale', quote.sale, { overStock: true });
}

async function openParty(page: Page, name: string): Promise<void> {
  await openAppAt(page, own, '/crm');
  await page.getByTestId('kt-search').fill(name);
  await page.getByTestId('kt-party-row').filter({ hasText: name }).click();
  await expect(page.getByRole('heading', { level: 1, name: `${name} · khata` })).toBeVisible();
  await settled(page);
}

const balanceDue = (page: Page) => page.getByTestId('kt-figures-due').locator('dd');
const ledgerRows = (page: Page) => page.getByTestId('kt-ledger-row');

test('1,500 received settles the opening balance and the older bill first, and the rest is chased', async ({ page }) => {
  const atta = await addItem('Atta 10kg', 100, 100);
  await core('crmAdd', { name: 'Sharma Stores', phone: '9876543210', openingBalance: 300 });
  await creditSale('Sharma Stores', '9876543210', '2026-11-20', [{ productId: atta, qty: 8 }]);
  await creditSale('Sharma Stores', '9876543210', '2026-11-05', [{ productId: atta, qty: 5 }]);

  await openAppAt(page, own, '/crm');
  const row = page.getByTestId('kt-party-row').filter({ hasText: 'Sharma Stores' });
  await expect(row).toContainText('9876543210');
  await expect(row.getByTestId('kt-party-due')).toHaveText('₹1,600');
  await row.click();
  await expect(balanceDue(page)).toHaveText('₹1,600');
  await settled(page);

  // F8 opens the form with the due as the amount's placeholder.
  await page.keyboard.press('F8');
  const form = page.getByTestId('kt-receive');
  const amount = form.getByTestId('kt-receive-amount');
  await expect(amount).toHaveAttribute('placeholder', '₹1,600');
  await expect(form.getByTestId('kt-receive-line')).toHaveText('Settles the oldest bills first.');
  await expect(form.getByTestId('kt-receive-save')).toBeDisabled();
  await amount.fill('1500');
  await form.getByTestId('kt-receive-save').click();
  await expect(form.getByTestId('kt-receive-line')).toHaveText('₹1,500 received.');
  await expect(balanceDue(page)).toHaveText('₹100');

  // Opening 300, the bills of 500 (older) and 800; then 300 to the opening
  // balance, 700 to the 800 bill and 500 to the older one: the receipts of
  // one day are listed in the order the bills were made.
  const rows = ledgerRows(page);
  await expect(rows).toHaveCount(6);
  expect(await rows.getByTestId('kt-ledger-paid').allTextContents()).toEqual(['', '', '', '₹300', '₹700', '₹500']);
  expect(await rows.getByTestId('kt-ledger-balance').allTextContents()).toEqual(['₹300', '₹800', '₹1,600', '₹1,300', '₹600', '₹100']);

  // Paying more than is due records only the due and says what was left over.
  await amount.fill('250');
  await form.getByTestId('kt-receive-save').click();
  await expect(form.getByTestId('kt-receive-line')).toHaveText('₹100 adjusted. ₹150 is more than the due and was not recorded.');
  await expect(balanceDue(page)).toHaveText('₹0');
  await expect(rows).toHaveCount(7);
});

test('a cheque number of five digits records nothing, and a bounced cheque puts the bill back', async ({ page }) => {
  const dal = await addItem('Toor dal 1kg', 125, 50);
  await creditSale('Gupta Kirana', '9812345678', '2026-12-20', [{ productId: dal, qty: 8 }]);
  await openParty(page, 'Gupta Kirana');
  await expect(balanceDue(page)).toHaveText('₹1,000');
  const before = await ledgerRows(page).count();

  await page.getByTestId('kt-receive-open').click();
  const form = page.getByTestId('kt-receive');
  await form.getByTestId('kt-receive-amount').fill('1000');
  await form.getByTestId('kt-receive-mode').getByRole('button', { name: 'Cheque' }).click();
  await expect(form.getByText('Track it under Bank & cheques; mark it cleared or bounced there.')).toBeVisible();
  await form.getByTestId('kt-cheque-date').fill('2099-04-01');
  await expect(form.getByText('Post-dated: it shows under Bank & cheques until it clears.')).toBeVisible();
  await form.getByTestId('kt-cheque-date').fill('');
  await form.getByTestId('kt-cheque-no').fill('12345');
  await form.getByTestId('kt-receive-save').click();
  await expect(form.getByText('Cheque number is the 6 digits at the bottom left of the cheque.')).toBeVisible();
  await expect(balanceDue(page)).toHaveText('₹1,000');
  await expect(ledgerRows(page)).toHaveCount(before);

  await form.getByTestId('kt-cheque-no').fill('123456');
  await form.getByTestId('kt-receive-save').click();
  await expect(form.getByTestId('kt-receive-line')).toHaveText('₹1,000 received by cheque 123456.');
  await expect(balanceDue(page)).toHaveText('₹0');
  await expect(ledgerRows(page).last()).toContainText('Chq 123456 (not cleared)');

  const id = (await core<{ parties: { key: string; name: string; id?: string }[] }>('khataView', 'Gupta Kirana')).parties[0]!.id!;
  const khata = await core<{ ledger: { saleId?: string }[] }>('partyKhata', id);
  const saleId = khata.ledger.find((e) => e.saleId)!.saleId!;
  const sale = (await core<{ sale: { payments: { id: string; group?: string }[] } }>('saleDetail', saleId)).sale;
  const payment = sale.payments[0]!;
  expect(await core('setChequeStatus', payment.group ?? payment.id, 'bounced', await core<string>('todayISO'))).toBe(true);

  await expect(balanceDue(page)).toHaveText('₹1,000');
  const bounce = ledgerRows(page).last();
  await expect(bounce).toHaveAttribute('data-kind', 'bounce');
  await expect(bounce).toContainText('Cheque 123456 bounced');
  await expect(bounce.getByTestId('kt-ledger-balance')).toHaveText('₹1,000');
});

test('two copies of a party are merged from the banner into one khata', async ({ page }) => {
  await core('crmAdd', { name: 'Verma Traders', phone: '9811122233', openingBalance: 200 });
  await core('crmAdd', { name: 'verma traders', phone: '', openingBalance: 100 });
  await openAppAt(page, own, '/crm');
  const banner = page.getByTestId('kt-dup-banner');
  await expect(banner).toContainText('1 party is saved more than once.');
  await banner.click();
  const dialog = page.getByTestId('kt-dup-dialog');
  const group = dialog.getByTestId('kt-dup-group');
  await expect(group).toHaveCount(1);
  await expect(group.getByRole('heading')).toHaveText('Verma Traders · 2 copies');
  const copies = group.getByTestId('kt-dup-copy');
  await expect(copies).toHaveCount(2);
  await expect(copies.first()).toContainText('9811122233');
  await expect(copies.first()).toContainText('Most details');
  await expect(copies.nth(1)).toContainText('No phone');
  await expect(copies.nth(1)).toContainText('opening ₹100');

  await copies.first().getByTestId('kt-keep').click();
  const confirm = page.getByTestId('kt-merge-confirm');
  await expect(confirm).toContainText('Keep this Verma Traders and merge 1 copy?');
  await expect(confirm).toContainText('The other copy is removed; their details fill the gaps and their bills join this khata. This cannot be undone.');
  await confirm.getByRole('button', { name: 'Merge' }).click();
  await expect(page.getByTestId('toast')).toHaveText('2 copies of Verma Traders merged into one');
  await expect(banner).toBeHidden();

  await page.getByTestId('kt-search').fill('verma');
  const rows = page.getByTestId('kt-party-row');
  await expect(rows).toHaveCount(1);
  await expect(rows.getByTestId('kt-party-due')).toHaveText('₹300');
});

test('a return typed above what was sold takes only what was sold, lowers the udhar, and is undone by deleting its note', async ({ page }) => {
  const soap = await addItem('Soap bar', 50, 20);
  const oil = await addItem('Mustard oil 1L', 150, 20);
  await creditSale('Rekha', '', '2026-12-28', [
    { productId: soap, qty: 4 },
    { productId: oil, qty: 1 },
  ]);
  await openAppAt(page, own, '/sales');
  await page.getByTestId('sl-sale-row').filter({ hasText: 'Rekha' }).click();
  await page.getByTestId('sl-detail').getByTestId('sl-return').click();

  const dialog = page.getByTestId('kt-return');
  await expect(dialog.getByRole('heading')).toHaveText('Return / credit note · sale');
  const lines = dialog.getByTestId('kt-return-line');
  await expect(lines.filter({ hasText: 'Soap bar' }).getByTestId('kt-can-return')).toHaveText('4 pcs');
  const qty = dialog.getByTestId('kt-return-qty');
  await qty.first().fill('6');
  await expect(dialog.getByTestId('kt-over-limit')).toHaveText('More than can be returned; only the allowed qty will be taken.');
  await expect(dialog.getByTestId('kt-return-value')).toHaveText('₹200');
  await expect(dialog.getByTestId('kt-off-udhar')).toHaveText('₹200');
  await expect(dialog).toContainText("Off Rekha's udhar");
  await expect(dialog.getByTestId('kt-pay-back')).toHaveText('₹0');
  await expect(dialog.getByTestId('kt-restock')).toBeChecked();

  // Enter goes from one line to the next, then to the reason.
  await qty.first().press('Enter');
  await expect(qty.nth(1)).toBeFocused();
  await qty.nth(1).press('Enter');
  await expect(dialog.getByTestId('kt-return-reason')).toBeFocused();
  await page.keyboard.type('Wrapper torn');
  await expect(dialog.getByTestId('kt-return-save')).toHaveText(/Save return · ₹200/);
  await page.keyboard.press('Control+s');
  await expect(dialog).toBeHidden();
  await expect(page.getByTestId('toast')).toHaveText('Return saved · ₹200');
  expect((await core<{ item: { stock: number } }>('itemDetails', soap)).item.stock).toBe(20);

  await openAppAt(page, own, '/crm');
  const rekha = page.getByTestId('kt-party-row').filter({ hasText: 'Rekha' });
  // A credit sale saves its buyer as a party.
  await expect(rekha).toContainText('No phone');
  await expect(rekha.getByTestId('kt-party-due')).toHaveText('₹150');

  await page.getByRole('tab', { name: 'Credit notes' }).click();
  const note = page.getByTestId('kt-note-row').filter({ hasText: 'Rekha' });
  await expect(note).toContainText('1 item');
  await expect(note).toContainText('Reason: Wrapper torn');
  await expect(note.getByTestId('kt-note-total')).toHaveText('−₹200');
  // The note prints as an invoice-style page titled CREDIT NOTE.
  await note.getByTestId('kt-note-print').click();
  await expect.poll(() => page.locator('#print-frame').getAttribute('srcdoc')).toContain('CREDIT NOTE');
  expect(await page.locator('#print-frame').getAttribute('srcdoc')).toContain('Reason: Wrapper torn');
  await note.getByTestId('kt-note-delete').click();
  const confirm = page.getByTestId('kt-note-confirm');
  await expect(confirm).toContainText("The return is undone: goods put back in stock come out again and the party's balance goes back up.");
  await confirm.getByRole('button', { name: 'Delete' }).click();
  await expect(note).toHaveCount(0);
  expect((await core<{ item: { stock: number } }>('itemDetails', soap)).item.stock).toBe(16);
  await page.getByRole('tab', { name: 'Parties' }).click();
  await expect(rekha.getByTestId('kt-party-due')).toHaveText('₹350');

  // The same sale's bill in Rekha's khata opens the return too, with all of it returnable again.
  await rekha.click();
  await page.getByTestId('kt-ledger-row').filter({ hasText: 'Sale' }).getByTestId('kt-ledger-return').click();
  await dialog.getByTestId('kt-return-all').click();
  await expect(qty).toHaveText(['', '']);
  await expect(qty.first()).toHaveValue('4');
  await expect(qty.nth(1)).toHaveValue('1');
  await expect(dialog.getByTestId('kt-return-value')).toHaveText('₹350');
  await expect(dialog.getByTestId('kt-off-udhar')).toHaveText('₹350');
  await expect(dialog.getByTestId('kt-over-limit')).toBeHidden();
  await page.keyboard.press('Escape');
  await expect(dialog).toBeHidden();
  await expect(balanceDue(page)).toHaveText('₹350');
});

test('a party without a phone gets one, and its terms are stored as each field is left', async ({ page }) => {
  const id = await core<string>('crmAdd', { name: 'Lakshmi Bhandar', phone: '' });
  await openParty(page, 'Lakshmi Bhandar');
  const number = page.getByTestId('kt-wa-number');
  await number.fill('98765 4321');
  await page.getByTestId('kt-wa-save').click();
  await expect(page.getByText('A WhatsApp number needs at least 10 digits.')).toBeVisible();
  await number.fill('98765 43219');
  await page.getByTestId('kt-wa-save').click();
  await expect(number).toBeHidden();

  const party = async () => (await core<{ party: Record<string, unknown> }>('partyKhata', id)).party;
  await page.getByRole('button', { name: 'Rates, discount, credit limit and opening balance' }).click();
  const cases: { field: string; typed: string; stored: Record<string, unknown>; shown: string; refused?: boolean }[] = [
    { field: 'kt-f-days', typed: '30', stored: { creditDays: 30 }, shown: '30' },
    { field: 'kt-f-limit', typed: '25000', stored: { creditLimit: 25000 }, shown: '25000' },
    { field: 'kt-f-discount', typed: '150', stored: { extraDiscount: 0 }, shown: '150', refused: true },
    // A discount of 100 % takes nothing off: the core keeps none, and the field shows none.
    { field: 'kt-f-discount', typed: '100', stored: { extraDiscount: 0 }, shown: '' },
    { field: 'kt-f-limit', typed: '', stored: { creditLimit: null }, shown: '' },
  ];
  for (const c of cases) {
    const box = page.getByTestId(c.field);
    await box.fill(c.typed);
    await box.press('Tab');
    await expect.poll(party, { message: c.field }).toMatchObject({ phone: '98765 43219', ...c.stored });
    await expect(box, `${c.field} ${c.typed}`).toHaveValue(c.shown);
    if (c.refused) await expect(box).toHaveAttribute('aria-invalid', 'true');
    else await expect(box).not.toHaveAttribute('aria-invalid');
  }
  await page.getByTestId('kt-f-tier').selectOption('wholesale');
  await expect.poll(party).toMatchObject({ priceTier: 'wholesale' });
});

test('a late party is reminded on WhatsApp once a day, pays with TDS kept back, and the khata fits a 420 px window', async ({ page }, info) => {
  const rice = await addItem('Rice 25kg', 1200, 20);
  await creditSale('Iqbal General', '9900011122', '2026-12-01', [{ productId: rice, qty: 1 }]);
  await openAppAt(page, own, '/crm');
  await page.getByRole('tab', { name: /^Collections · \d+$/ }).click();
  const row = page.getByTestId('kt-coll-row').filter({ hasText: 'Iqbal General' });
  await expect(row).toContainText(/₹1,200 late · \d+ days/);
  const popup = page.context().waitForEvent('page');
  await row.getByTestId('kt-remind').click();
  const wa = await popup;
  expect(decodeURIComponent(wa.url())).toContain('Namaste Iqbal General ji,');
  await wa.close();
  await expect(row.getByTestId('kt-remind')).toHaveText('Sent');
  await expect(row).toContainText('reminded today');

  // 1,000 paid and 200 kept back as TDS settle the 1,200 bill.
  await row.getByText('Iqbal General').click();
  await page.getByTestId('kt-receive-open').click();
  const form = page.getByTestId('kt-receive');
  await form.getByTestId('kt-tds-on').check();
  await expect(form.getByText('Counts as paid on the bill. Check it in your Form 26AS, then claim it in your income-tax return.')).toBeVisible();
  await form.getByTestId('kt-tds-amount').fill('200');
  await expect(form.getByTestId('kt-receive-save')).toBeEnabled();
  await form.getByTestId('kt-receive-amount').fill('1000');
  await form.getByTestId('kt-receive-save').click();
  await expect(form.getByTestId('kt-receive-line')).toHaveText('₹1,000 received + ₹200 TDS.');
  await expect(balanceDue(page)).toHaveText('₹0');
  await expect(ledgerRows(page).filter({ hasText: 'TDS u/s 194Q' })).toHaveCount(1);

  await page.setViewportSize({ width: 420, height: 860 });
  const overflow = () => page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
  expect(await overflow()).toBe(0);
  await picturesInBothLooks(page, info, own, 'khata-party-narrow');
  await page.getByTestId('kt-back').click();
  await page.getByRole('tab', { name: /^Collections/ }).click();
  await expect(page.getByTestId('kt-collections').or(page.getByTestId('kt-coll-empty'))).toBeVisible();
  expect(await overflow()).toBe(0);
  await picturesInBothLooks(page, info, own, 'khata-collections-narrow');
});
