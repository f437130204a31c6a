// The GST invoices screen against the real program: a business without a
// GSTIN is told what to add and where, and the screen follows the business
// record as soon as a GSTIN is saved, without a reload.
import { expect, test } from '@playwright/test';

import { coreResultAt, openAppAt, openVault, settled } from './app';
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

test('without a GSTIN the screen is locked, says why and leads to the business settings', async ({ page }) => {
  expect(await core('setBusiness', { gstin: '' })).toBe(true);
  await openAppAt(page, own, '/invoices');
  const locked = page.getByTestId('iv2-locked');
  await expect(locked.getByRole('heading', { level: 1 })).toHaveText('Add your GSTIN first — invoices need it by law.');
  await expect(locked).toContainText('GSTIN missing');
  await expect(locked).toContainText('Go to Settings → Business profile and add your 15-digit GSTIN to unlock GST invoices.');
  await settled(page);
  await page.screenshot({ path: '/tmp/iv2-locked.png', fullPage: true });

  await locked.getByTestId('iv2-to-design').click();
  await expect(page).toHaveURL(/\/settings\/receipt$/);
  await page.goBack();
  await page.getByTestId('iv2-to-business').click();
  await expect(page).toHaveURL(/\/settings\/business$/);
  await expect(page.getByTestId('biz-gstin')).toBeVisible();
});

test('a GSTIN saved while the screen is open lifts the lock, and taking it away locks it again', async ({ page }) => {
  expect(await core('setBusiness', { gstin: '' })).toBe(true);
  await openAppAt(page, own, '/invoices');
  await expect(page.getByTestId('iv2-locked')).toBeVisible();

  expect(await core('setBusiness', { gstin: '27AAPFU0939F1ZV' })).toBe(true);
  await expect(page.getByTestId('iv2-locked')).toHaveCount(0);
  expect(await core('setBusiness', { gstin: '' })).toBe(true);
  await expect(page.getByTestId('iv2-locked')).toBeVisible();
});
