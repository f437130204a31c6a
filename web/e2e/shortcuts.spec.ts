// Keyboard shortcuts: what fires while typing, "Go to", the shortcut list,
// and changing a shortcut in the settings with its refusals and take-overs.
import { expect, test, type Page } from '@playwright/test';

import { coreCall, openApp, openVault, origin, resetShell, settled } from './app';

test.beforeEach(async () => {
  await openVault();
  await resetShell();
});
test.afterAll(async () => {
  await resetShell();
});

// The window listens for shortcuts as soon as the page shows, but knows the
// business's combinations only once the core has sent them; a test presses
// keys sooner than a person could, so it waits for them (the header's search
// button carries its combination from then on).
async function shortcutsLoaded(page: Page): Promise<void> {
  await expect(page.getByTestId('open-goto')).toHaveAttribute('aria-keyshortcuts', /.+/);
}

async function typeInAField(page: Page): Promise<void> {
  await page.goto(`${origin()}/calculator`);
  await shortcutsLoaded(page);
  await page.getByRole('tab', { name: 'GST & Discount' }).click();
  const field = page.getByTestId('discount-value');
  await field.click();
  await page.keyboard.type('12');
  await expect(field).toHaveValue('12');
}

test('while typing in a field only Ctrl, Alt and function-key shortcuts fire; plain letters never do', async ({ page }) => {
  await openApp(page, '/');
  await typeInAField(page);
  await page.keyboard.press('Alt+3');
  await expect(page).toHaveURL(`${origin()}/crm`);
  await expect(page.getByRole('heading', { level: 1 })).toHaveText('Khata');

  await typeInAField(page);
  await page.keyboard.press('F2');
  await expect(page).toHaveURL(`${origin()}/sales`);
  // F2 opens the counter ready to scan; Esc leaves Scan & sell for the counter.
  await expect(page.getByTestId('sl-pos')).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(page.getByTestId('sl-pos')).toBeHidden();

  // Plain letters and digits outside a field open nothing either.
  await settled(page);
  for (const key of ['k', 's', '3', 'Shift+K']) await page.keyboard.press(key);
  await expect(page).toHaveURL(`${origin()}/sales`);
  await expect(page.locator('dialog[open]')).toHaveCount(0);

  // Function keys work from anywhere: F3 invoices, F4 purchases, F6 orders, F8 the khata.
  for (const [key, path] of [
    ['F3', '/invoices'],
    ['F4', '/purchases'],
    ['F6', '/orders'],
    ['F8', '/crm'],
    ['Alt+1', '/'],
  ] as const) {
    await page.keyboard.press(key);
    await expect(page).toHaveURL(`${origin()}${path}`);
  }
});

test('"Go to" finds apps and actions by name and runs the chosen one from the keyboard', async ({ page }) => {
  await openApp(page, '/');
  await shortcutsLoaded(page);
  await page.keyboard.press('Control+k');
  const palette = page.getByTestId('goto-palette');
  await expect(palette.getByRole('heading', { name: 'Go to' })).toBeVisible();
  const input = palette.getByRole('combobox');
  await expect(input).toBeFocused();
  await expect(input).toHaveAttribute('placeholder', 'Type an app or action…');
  // The route shortcuts, then the sidebar apps (the first nine with their keys), then the list.
  const options = palette.getByRole('option');
  await expect(options.first()).toHaveText('New sale at the counterF2');
  await expect(options.filter({ hasText: 'Khata' })).toHaveText('KhataAlt+3');
  await expect(options.filter({ hasText: 'Salary' })).toHaveText('Salary');
  await expect(options.last()).toHaveText('Show all shortcutsShift+?');

  // Typing letters in the search types them; nothing else happens.
  await page.keyboard.type('zzq');
  await expect(input).toHaveValue('zzq');
  await expect(palette.getByText('Nothing matches.')).toBeVisible();
  await input.fill('');
  await page.keyboard.type('PURCHASE');
  await expect(options).toHaveText(['New purchase billF4', 'PurchasesAlt+6']);
  await page.keyboard.press('ArrowDown');
  await expect(options.nth(1)).toHaveAttribute('aria-selected', 'true');
  await page.keyboard.press('Enter');
  await expect(page).toHaveURL(`${origin()}/purchases`);
  await expect(palette).toHaveCount(0);

  // Esc closes it; over an open dialog the other shortcuts do nothing.
  await page.getByTestId('open-goto').click();
  await expect(palette).toBeVisible();
  await page.keyboard.press('F2');
  await expect(page).toHaveURL(`${origin()}/purchases`);
  await page.keyboard.press('Escape');
  await expect(palette).toHaveCount(0);
});

test('"Go to" also finds the actions of an app, the apps under More and the settings, in the chosen language', async ({ page }) => {
  const cases = [
    { lang: 'en', typed: 'stock', option: 'Count stockInventory', then: /\/inventory$/, opens: 'bc-dialog' },
    { lang: 'en', typed: 'godown', option: 'GodownsInventory', then: /\/inventory$/, opens: 'gd-dialog' },
    { lang: 'en', typed: 'calc', option: 'Calculator', then: /\/calculator$/, opens: null },
    { lang: 'en', typed: 'pin owner', option: 'SecuritySettings', then: /\/settings\/security$/, opens: null },
    { lang: 'en', typed: 'language', option: 'AppearanceSettings', then: /\/settings\/appearance$/, opens: null },
    { lang: 'hi', typed: 'स्टॉक', option: 'स्टॉक गिनेंस्टॉक', then: /\/inventory$/, opens: 'bc-dialog' },
  ];
  try {
    for (const c of cases) {
      expect((await coreCall('setLang', c.lang)).ok).toBe(true);
      await openApp(page, '/');
      await shortcutsLoaded(page);
      await page.keyboard.press('Control+k');
      const palette = page.getByTestId('goto-palette');
      await page.keyboard.type(c.typed);
      const option = palette.getByRole('option').filter({ hasText: c.option });
      await expect(option).toHaveText(c.option);
      await option.click();
      await expect(page).toHaveURL(c.then);
      if (c.opens) await expect(page.getByTestId(c.opens)).toBeVisible();
    }
  } finally {
    await coreCall('setLang', 'en');
  }
});

test('Shift+? lists every shortcut by group, sidebar entries by their app, and "Off" for one turned off', async ({ page }) => {
  await coreCall('setShortcut', 'order.new', '');
  await openApp(page, '/');
  await shortcutsLoaded(page);
  await page.keyboard.press('Shift+?');
  const list = page.getByTestId('shortcut-list');
  await expect(list.getByRole('heading', { name: 'Keyboard shortcuts' })).toBeVisible();
  await expect(list.getByRole('heading', { level: 3 })).toHaveText(['General', 'Billing', 'In forms', 'Go to']);
  await expect(list.locator('.shortcut-row').filter({ hasText: 'New sales order' })).toContainText('Off');
  await expect(list.locator('.shortcut-row').filter({ hasText: 'Go to Khata' })).toContainText('Alt+3');
  await expect(list).toContainText(
    'Change any of these in Settings → Keyboard shortcuts. Esc closes a dialog, Tab moves between fields, Enter picks.',
  );
  await page.keyboard.press('Escape');
  await expect(list).toHaveCount(0);
  // Turned off, F6 does nothing.
  await page.keyboard.press('F6');
  await expect(page).toHaveURL(`${origin()}/`);
});

test('Ctrl+S given to "New GST invoice" turns "Save the open bill or form" off', async ({ page }) => {
  await openApp(page, '/settings/shortcuts');
  await expect(page.getByRole('heading', { level: 1 })).toHaveText('Keyboard shortcuts');
  await expect(page.getByText('Run the counter without a mouse. Change any key below.')).toBeVisible();
  const invoice = page.getByTestId('shortcut-invoice.new');
  await invoice.getByRole('button', { name: 'Change the keys for New GST invoice' }).click();
  await expect(invoice.getByTestId('shortcut-capture')).toHaveText('Press keys… (Esc cancel, Delete off)');
  await page.keyboard.press('Control+s');
  await expect(invoice).toContainText('Set. Removed it from "Save the open bill or form".');
  await expect(invoice).toContainText('Ctrl+S');
  await expect(invoice).toContainText('Default: F3');
  const save = page.getByTestId('shortcut-form.save');
  await expect(save).toContainText('Off');
  await expect(save).toContainText('Default: Ctrl+S');
  await expect(page.getByRole('button', { name: 'Reset all (2)' })).toBeEnabled();

  // The new keys work at once, also in a field; the old F3 no longer does.
  await page.keyboard.press('F3');
  await expect(page).toHaveURL(`${origin()}/settings/shortcuts`);
  await page.keyboard.press('Control+s');
  await expect(page).toHaveURL(`${origin()}/invoices`);
  // Saved with the business.
  const combos = await coreCall<{ items: { id: string; combo: string }[] }>('shortcuts');
  expect(combos.result?.items.find((i) => i.id === 'form.save')?.combo).toBe('');

  await page.goBack();
  await page.getByRole('button', { name: 'Reset all (2)' }).click();
  await expect(page.getByTestId('shortcut-invoice.new')).toContainText('F3');
  await expect(page.getByTestId('shortcut-form.save')).toContainText('Ctrl+S');
  await expect(page.getByRole('button', { name: 'Reset all (0)' })).toBeDisabled();
});

test('reserved and single-key combinations are refused; Delete turns a shortcut off and Esc cancels', async ({ page }) => {
  await openApp(page, '/settings/shortcuts');
  const row = page.getByTestId('shortcut-purchase.new');
  const change = row.getByRole('button', { name: 'Change the keys for New purchase bill' });
  const cases: { keys: string; says: string }[] = [
    { keys: 'Control+c', says: 'Ctrl+C is needed for typing or by the browser. Pick another.' },
    { keys: 'Tab', says: 'Tab is needed for typing or by the browser. Pick another.' },
    { keys: 'p', says: 'A single letter or number would fire while typing. Add Ctrl or Alt.' },
    { keys: '7', says: 'A single letter or number would fire while typing. Add Ctrl or Alt.' },
  ];
  for (const c of cases) {
    await change.click();
    await page.keyboard.press(c.keys);
    await expect(row.getByRole('alert')).toHaveText(c.says);
    await expect(row).toContainText('F4');
  }
  await change.click();
  await page.keyboard.press('Escape');
  await expect(row.getByTestId('shortcut-capture')).toHaveCount(0);
  await expect(row).toContainText('F4');

  await change.click();
  await page.keyboard.press('Delete');
  await expect(row.getByRole('status')).toHaveText('Turned off.');
  await expect(row).toContainText('Off');
  await row.getByRole('button', { name: 'Put back the default keys for New purchase bill' }).click();
  await expect(row.getByRole('status')).toHaveText('Back to F4.');
  await expect(page.getByText('Press Shift+? anywhere to see this list.', { exact: false })).toBeVisible();
});
