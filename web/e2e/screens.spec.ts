// Pictures of the calculator and the lock screen in both looks, and the narrow-window checks.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';

import { expect, test, type Page } from '@playwright/test';

import { coreCall, coreCallAt, openApp, screenPicture } from './app';
import { startBrisko } from './harness';

async function fillBill(page: Page): Promise<void> {
  await page.keyboard.type('1200');
  await page.getByTestId('key-add').click();
  await page.getByRole('button', { name: 'Qty x Rate' }).click();
  await page.keyboard.type('3');
  await page.getByTestId('key-add').click();
  await page.keyboard.type('250');
  await page.getByTestId('key-add').click();
  await expect(page.getByTestId('fig-total')).toHaveText('₹2,301');
  await page.getByRole('button', { name: 'Cash given' }).click();
  await page.keyboard.type('2500');
  await expect(page.getByTestId('cash-band-amount')).toHaveText('₹199');
}

for (const look of ['light', 'dark'] as const) {
  test(`the calculator reads well in the ${look} look`, async ({ page }, info) => {
    // The look is the device's, kept by the core.
    await coreCall('setTheme', look);
    try {
      await openApp(page, '/calculator');
      await expect(page.locator('html')).toHaveAttribute('data-theme', look);
      await fillBill(page);
      await screenPicture(page, info, `calculator-${look}.png`, { fullPage: false });
    } finally {
      await coreCall('setTheme', 'light');
    }
  });
}

test('at 420 px wide nothing runs off the side and the menu opens from the header', async ({ page }, info) => {
  await page.setViewportSize({ width: 420, height: 860 });
  await openApp(page, '/calculator');
  await fillBill(page);
  const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
  expect(overflow).toBeLessThanOrEqual(0);
  const menu = page.getByRole('navigation', { name: 'Menu' });
  await expect(menu).toBeHidden();
  await page.getByRole('button', { name: 'Open the menu' }).click();
  await expect(menu).toBeVisible();
  mkdirSync(info.outputDir, { recursive: true });
  await page.screenshot({ path: join(info.outputDir, 'calculator-420-menu.png'), animations: 'disabled' });
  await page.keyboard.press('Escape');
  await expect(menu).toBeHidden();
  await page.screenshot({ path: join(info.outputDir, 'calculator-420.png'), fullPage: true });
});

for (const look of ['light', 'dark'] as const) {
  test(`the lock screen reads well in the ${look} look`, async ({ page }, info) => {
    const own = await startBrisko();
    try {
      await coreCallAt(own, 'checkVault');
      await coreCallAt(own, 'setupPin', '123456', { name: 'Sharma Traders' });
      await coreCallAt(own, 'createBusiness', { name: 'Sharma Cold Storage' }, false);
      await coreCallAt(own, 'lock');
      await coreCallAt(own, 'setTheme', look);
      await page.goto(`${own.origin}/#token=${own.token}`);
      await expect(page.locator('html')).toHaveAttribute('data-theme', look);
      await expect(page.getByRole('heading', { level: 1 })).toHaveText('Welcome back');
      await page.getByTestId('pin-key-1').click();
      await page.getByTestId('pin-key-2').click();
      await expect(page.getByLabel('Owner PIN')).toHaveValue('12');
      await page.mouse.move(0, 0); // no key drawn as hovered
      await screenPicture(page, info, `lock-${look}.png`, { fullPage: false });
    } finally {
      await own.stop();
    }
  });
}

test('at 420 px wide the lock screen and the set-up fit without running off the side', async ({ page }, info) => {
  const own = await startBrisko();
  try {
    await page.setViewportSize({ width: 420, height: 860 });
    await page.goto(`${own.origin}/#token=${own.token}`);
    await expect(page.getByRole('heading', { level: 1 })).toHaveText('Set up your vault');
    const overflow = () => page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
    expect(await overflow()).toBeLessThanOrEqual(0);
    await coreCallAt(own, 'setupPin', '123456', { name: 'A business with a rather long name for a small window' });
    await coreCallAt(own, 'createBusiness', { name: 'Second business' }, false);
    await coreCallAt(own, 'lock');
    await expect(page.getByRole('heading', { level: 1 })).toHaveText('Welcome back');
    await page.getByRole('button', { name: /Switch Business/ }).click();
    expect(await overflow()).toBeLessThanOrEqual(0);
    mkdirSync(info.outputDir, { recursive: true });
    await page.screenshot({ path: join(info.outputDir, 'lock-420.png'), fullPage: true });
  } finally {
    await own.stop();
  }
});
