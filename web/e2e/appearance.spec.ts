// Settings → Appearance: light, dark or system look, the language, and both
// kept by the core for this device, so they survive a restart.
import { expect, test } from '@playwright/test';

import { coreCall, coreCallAt, openApp, openVault, resetShell, settled } from './app';
import { newDataDir, removeDataDir, startBrisko } from './harness';

test.beforeEach(async () => {
  await openVault();
  await resetShell();
});
test.afterAll(async () => {
  await resetShell();
});

test('"System" follows the computer’s dark mode while the screen is open', async ({ page }) => {
  await page.emulateMedia({ colorScheme: 'light' });
  await openApp(page, '/settings/appearance');
  const html = page.locator('html');
  const colour = page.locator('meta[name="theme-color"]');
  const theme = page.getByTestId('theme-choice');
  await expect(page.getByText('System follows your phone or computer. The choice is remembered on this device only, never in a backup or a sync.')).toBeVisible();

  await theme.getByRole('button', { name: 'Dark' }).click();
  await expect(html).toHaveAttribute('data-theme', 'dark');
  await expect(colour).toHaveAttribute('content', '#0d0d0f');
  await expect(page.locator('body')).toHaveCSS('background-color', 'rgb(13, 13, 15)');

  await theme.getByRole('button', { name: 'System' }).click();
  await expect(theme.getByRole('button', { name: 'System' })).toHaveAttribute('aria-pressed', 'true');
  await expect(html).toHaveAttribute('data-theme', 'light');
  await expect(colour).toHaveAttribute('content', '#f7f6f2');
  await page.emulateMedia({ colorScheme: 'dark' });
  await expect(html).toHaveAttribute('data-theme', 'dark');
  await expect(colour).toHaveAttribute('content', '#0d0d0f');
  await page.emulateMedia({ colorScheme: 'light' });
  await expect(html).toHaveAttribute('data-theme', 'light');
  expect((await coreCall('getState', ['theme'])).result).toEqual({ theme: 'system' });

  // A fixed choice no longer follows the computer.
  await theme.getByRole('button', { name: 'Light' }).click();
  await page.emulateMedia({ colorScheme: 'dark' });
  await settled(page);
  await expect(html).toHaveAttribute('data-theme', 'light');
});

test('choosing हिन्दी changes the open screen, the sidebar and an open dialog at once, without reloading the business', async ({ page }) => {
  await openApp(page, '/settings/appearance');
  const grid = page.getByTestId('language-card');
  await expect(grid.getByRole('button')).toHaveText(['English', 'हिन्दी', 'বাংলা', 'मराठी']);
  await expect(grid).toContainText(
    '4 languages. Every screen speaks each of them; what you type stays as you typed it.',
  );
  // Every save (the first follows the unlock's own entry) gives the shell a
  // new list of businesses, and it reads its fields again: let that happen now.
  const refreshed = page
    .waitForRequest((r) => r.url().endsWith('/api/call') && (r.postData() ?? '').includes('"business"'))
    .catch(() => null);
  expect((await coreCall('flushSave')).ok).toBe(true);
  await refreshed;
  await settled(page);
  await page.evaluate(() => {
    (window as unknown as { stayed: boolean }).stayed = true;
  });
  const asked: string[] = [];
  page.on('request', (r) => {
    if (r.url().endsWith('/api/call')) asked.push(r.postData() ?? '');
  });

  await grid.getByRole('button', { name: 'हिन्दी' }).click();
  await expect(page.getByRole('heading', { level: 1 })).toHaveText('दिखावट');
  await expect(page.getByTestId('sidebar').getByRole('link', { name: 'खाता' })).toBeVisible();
  await expect(grid.getByRole('button', { name: 'हिन्दी' })).toHaveAttribute('aria-pressed', 'true');
  await expect(page.locator('html')).toHaveAttribute('lang', 'hi');

  // With the shortcut list open, a change from elsewhere (another window) reaches it too.
  await page.keyboard.press('Shift+?');
  const list = page.getByTestId('shortcut-list');
  await expect(list.getByRole('heading', { level: 2 })).toHaveText('कीबोर्ड शॉर्टकट');
  expect((await coreCall('setLang', 'mr')).ok).toBe(true);
  await expect(list.getByRole('heading', { level: 2 })).toHaveText('कीबोर्ड शॉर्टकट');
  await expect(list.getByRole('heading', { level: 3 }).first()).toHaveText('सामान्य');
  await expect(list).toContainText('यापैकी कोणताही शॉर्टकट');
  await expect(page.getByTestId('sidebar').getByRole('link', { name: 'खाते' })).toBeVisible();
  await expect(page.getByRole('heading', { level: 1 })).toHaveText('दिसणे');
  expect((await coreCall('setLang', 'en')).ok).toBe(true);
  await expect(list.getByRole('heading', { level: 2 })).toHaveText('Keyboard shortcuts');
  await expect(page.getByTestId('sidebar').getByRole('link', { name: 'Khata' })).toBeVisible();

  // Same page all along, and nobody asked the core for the business again.
  expect(await page.evaluate(() => (window as unknown as { stayed?: boolean }).stayed)).toBe(true);
  expect(asked.filter((body) => body.includes('"business"'))).toEqual([]);
});

test('the language and the look survive a restart of the program on the same data folder', async ({ page }) => {
  const dataDir = newDataDir();
  try {
    let own = await startBrisko({ dataDir });
    try {
      await openVault(own);
      await page.goto(`${own.origin}/settings/appearance#token=${own.token}`);
      await page.getByTestId('theme-choice').getByRole('button', { name: 'Dark' }).click();
      await page.getByTestId('language-card').getByRole('button', { name: 'বাংলা' }).click();
      await expect(page.getByRole('heading', { level: 1 })).toHaveText('চেহারা');
      await expect(page.locator('html')).toHaveAttribute('data-theme', 'dark');
    } finally {
      await own.stop();
    }
    own = await startBrisko({ dataDir });
    try {
      // Before unlocking, the lock screen already shows the device's look.
      await page.goto(`${own.origin}/#token=${own.token}`);
      await expect(page.locator('html')).toHaveAttribute('data-theme', 'dark');
      await expect(page.locator('html')).toHaveAttribute('lang', 'bn');
      expect((await coreCallAt(own, 'getState', ['lang', 'theme'])).result).toEqual({ lang: 'bn', theme: 'dark' });
      await openVault(own);
      await page.goto(`${own.origin}/#token=${own.token}`);
      await expect(page.getByTestId('sidebar').getByRole('link', { name: 'খাতা' })).toBeVisible();
    } finally {
      await own.stop();
    }
  } finally {
    removeDataDir(dataDir);
  }
});
