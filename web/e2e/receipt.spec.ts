// The counter receipt against the real program: a UPI sale's QR decodes to
// the shop's UPI address with the amount, a shop without a UPI id gets no QR
// but the way to the setting, the card lands as a PNG in Downloads through
// the program, printing goes through a hidden frame, and sharing offers its
// ways with the download when the platform cannot share files.
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { expect, test, type Page } from '@playwright/test';
import { PNG } from 'pngjs';

import { coreCallAt, coreResultAt, picturesInBothLooks, settled, type Target } from './app';
import { startBrisko, type Running } from './harness';
import { decodeQr, qrInPng } from './qr';

let own: Running;
let downloads: string;

test.beforeEach(async () => {
  downloads = mkdtempSync(join(tmpdir(), 'brisko-receipt-dl-'));
  own = await startBrisko({ env: { BRISKO_DOWNLOADS_DIR: downloads } });
  await coreCallAt(own, 'checkVault');
  const made = await coreCallAt(own, 'setupPin', '123456', { name: 'Kapoor <Traders> & Sons' });
  expect(made.ok, made.error).toBe(true);
});
test.afterEach(async () => {
  await own.stop();
  rmSync(downloads, { recursive: true, force: true });
});

async function sell(at: Target, mode: 'upi' | 'cash', customer: string): Promise<string> {
  return coreResultAt<string>(at, 'addSale', {
    date: '2025-06-15',
    time: '11:05',
    customer,
    lines: [{ name: 'Toor Dal 1 kg', qty: 2, price: 118, cost: 90 }],
    amount: 236,
    cost: 180,
    mode,
  });
}

// Opens the receipt the way the window does (with `window=1`, so files go
// through the program into Downloads).
async function openReceipt(page: Page, at: Target, saleId: string, inWindow = true): Promise<void> {
  await page.goto(`${at.origin}/sales/receipt/${saleId}#token=${at.token}${inWindow ? '&window=1' : ''}`);
  await expect(page.getByTestId('receipt-card')).toBeVisible();
  await settled(page);
}

test('a UPI sale shows a QR that pays the shop the amount, and the card downloads as a PNG', async ({ page }, info) => {
  const set = await coreCallAt(own, 'setBusiness', { upiId: 'kapoor@okaxis', upiName: 'Kapoor Traders' });
  expect(set.ok, set.error).toBe(true);
  const id = await sell(own, 'upi', 'Ravi "Bhai" <b>');
  await openReceipt(page, own, id);

  const card = page.getByTestId('receipt-card');
  // What people typed is shown as typed.
  await expect(card).toContainText('Kapoor <Traders> & Sons');
  await expect(card).toContainText('Ravi "Bhai" <b>');
  await expect(card).toContainText(`Payment Receipt · ${id.slice(-6).toUpperCase()}`);
  await expect(card).toContainText('15 Jun 2025 11:05');
  await expect(card).toContainText('Toor Dal 1 kg × 2');
  await expect(card).toContainText('₹236');
  await expect(card).toContainText('UPI');
  await expect(card).toContainText('Scan to pay · kapoor@okaxis');
  expect(await decodeQr(page)).toBe('upi://pay?pa=kapoor%40okaxis&pn=Kapoor%20Traders&cu=INR&am=236.00');
  await expect(page.getByTestId('receipt-upi-missing')).toHaveCount(0);
  await picturesInBothLooks(page, info, own, 'receipt');

  await page.getByTestId('receipt-png').click();
  const name = `receipt-${id.slice(-6)}.png`;
  await expect(page.getByTestId('toast')).toContainText(`Receipt picture saved to ${join(downloads, name)}`);
  expect(readdirSync(downloads)).toEqual([name]);
  const bytes = readFileSync(join(downloads, name));
  const png = PNG.sync.read(bytes);
  // 340 px at 2.5 times, on white.
  expect(png.width).toBe(850);
  expect([png.data[0], png.data[1], png.data[2], png.data[3]]).toEqual([255, 255, 255, 255]);
  // The picture still carries a QR that pays the same.
  expect(qrInPng(bytes)).toBe('upi://pay?pa=kapoor%40okaxis&pn=Kapoor%20Traders&cu=INR&am=236.00');
});

test('without a UPI id there is no QR, only the way to the setting', async ({ page }) => {
  const id = await sell(own, 'cash', 'Walk-in');
  await openReceipt(page, own, id);
  await expect(page.getByTestId('upi-qr')).toHaveCount(0);
  await expect(page.getByTestId('receipt-card')).not.toContainText('Scan to pay');
  const pointer = page.getByTestId('receipt-upi-missing');
  await expect(pointer).toContainText('add your UPI ID in Settings → Business');
  // The printed page has no QR either.
  await page.getByTestId('receipt-print').click();
  const frame = page.frameLocator('#print-frame');
  await expect(frame.locator('h1')).toHaveText('Kapoor <Traders> & Sons');
  await expect(frame.locator('img')).toHaveCount(0);
  await pointer.getByRole('link').click();
  await expect(page).toHaveURL(/\/settings\/business$/);
});

test('printing writes the core page into a hidden frame with the drawn QR, which prints itself', async ({ page }) => {
  await coreCallAt(own, 'setBusiness', { upiId: 'kapoor@okaxis' });
  const id = await sell(own, 'upi', 'Ravi');
  // The frame's print() is recorded instead of opening the system dialog.
  await page.addInitScript(() => {
    (window as unknown as { printed: number }).printed = 0;
    window.print = () => {
      (window.top as unknown as { printed: number }).printed++;
    };
  });
  await openReceipt(page, own, id);
  await page.getByTestId('receipt-print').click();
  const frame = page.frameLocator('#print-frame');
  await expect(frame.locator('.row.total')).toContainText('₹236');
  const src = await frame.locator('img.qr').getAttribute('src');
  expect(src).toMatch(/^data:image\/svg\+xml;base64,/);
  await expect.poll(() => page.evaluate(() => (window as unknown as { printed: number }).printed)).toBe(1);
  await expect(page.locator('#print-frame')).toBeHidden();
});

test('sharing offers its ways and downloads the CSV where files cannot be shared', async ({ page }) => {
  const id = await sell(own, 'cash', 'Ravi');
  await openReceipt(page, own, id, false);
  await page.getByTestId('receipt-share').click();
  const sheet = page.getByTestId('share-sheet');
  await expect(sheet).toContainText(`Share — Receipt ${id.slice(-6).toUpperCase()}`);
  await expect(sheet.locator('.share-option strong')).toHaveText(['Text message', 'Image (PNG)', 'PDF / Print', 'Excel (CSV)']);
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByTestId('share-csv').click()]);
  expect(download.suggestedFilename()).toBe(`receipt-${id.slice(-6)}.csv`);
  const csv = readFileSync(await download.path(), 'utf8');
  expect(csv).toContain('"Customer","Ravi"');
  expect(csv).toContain('"Amount","236.00"');
  expect(csv).toContain('"Payment","CASH"');
});
