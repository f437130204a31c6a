// The menu around every screen: the sidebar in the owner's order with hidden
// apps left out, folding it, the phone's bottom bar with its long-press menu,
// the More page, and a screen that crashes without taking the shell down.
import { expect, test, type Locator, type Page } from '@playwright/test';

import { coreCall, openApp, openVault, origin, resetShell, screenPicture, settled } from './app';

// The Brisko menu in its default order, as the sidebar names its apps.
const MENU = [
  'Home',
  'Invoices',
  'Khata',
  'Orders',
  'Inventory',
  'Purchases',
  'Bank & cheques',
  'Sales',
  'Expenses',
  'Assets',
  'Reports',
  'Analytics',
  'Staff',
  'Attendance',
  'Salary',
  'Leave',
  'Activity Logs',
  'Settings',
  'AI Assistant',
  'Scan and sell',
];

function sidebarApps(page: Page): Locator {
  return page.getByTestId('sidebar-apps').getByRole('link');
}

async function expectSidebar(page: Page, names: string[]): Promise<void> {
  await expect(sidebarApps(page)).toHaveText(names);
}

test.beforeEach(async () => {
  await openVault();
  await resetShell();
});
test.afterAll(async () => {
  await resetShell();
});

test('the sidebar lists this build’s apps in order with More at its foot, and folds with "[" and Esc', async ({ page }) => {
  await openApp(page, '/');
  await expectSidebar(page, MENU);
  const sidebar = page.getByTestId('sidebar');
  await expect(sidebar.getByRole('link', { name: 'More', exact: true })).toBeVisible();

  await page.keyboard.press('[');
  await expect(sidebar).toHaveClass(/is-collapsed/);
  await expect(sidebar.getByText('Khata', { exact: true })).toBeHidden();
  // Folded, each app still says what it is.
  await expect(sidebar.getByRole('link', { name: 'Khata', exact: true })).toBeVisible();
  await page.reload();
  await expect(page.getByTestId('sidebar')).toHaveClass(/is-collapsed/);
  await settled(page);
  await page.keyboard.press('Escape');
  await expect(page.getByTestId('sidebar')).not.toHaveClass(/is-collapsed/);
  await page.getByRole('button', { name: 'Collapse the sidebar' }).click();
  await expect(page.getByTestId('sidebar')).toHaveClass(/is-collapsed/);
  await page.getByRole('button', { name: 'Expand the sidebar' }).click();
  await expect(page.getByTestId('sidebar')).not.toHaveClass(/is-collapsed/);

  // "[" typed into a field is just a character.
  await page.goto(`${origin()}/calculator`);
  await page.getByRole('tab', { name: 'GST & Discount' }).click();
  await page.getByTestId('discount-value').focus();
  await page.keyboard.press('[');
  await expect(page.getByTestId('sidebar')).not.toHaveClass(/is-collapsed/);
});

test('hiding every app still leaves Home and Staff, and Unhide All brings them back', async ({ page }) => {
  await openApp(page, '/settings/appearance');
  const list = page.getByTestId('order-list');
  // One by hand, the rest through the core.
  await list.getByRole('button', { name: 'Hide Orders' }).click();
  await expect(sidebarApps(page)).toHaveCount(MENU.length - 1);
  for (const href of ['/invoices', '/crm', '/inventory', '/purchases', '/bank', '/sales', '/expenses', '/assets']) {
    expect((await coreCall('hideApp', href)).ok).toBe(true);
  }
  for (const href of ['/reports', '/analytics', '/attendance', '/salary', '/leave', '/audit', '/settings', '/help', '/scan']) {
    expect((await coreCall('hideApp', href)).ok).toBe(true);
  }
  expect(await coreCall('hideApp', '/')).toEqual({ ok: false, error: 'Home cannot be hidden.' });
  await expectSidebar(page, ['Home', 'Staff']);
  // Staff cannot be hidden while the business works as a team: no hide button for it.
  await expect(list.getByRole('button', { name: 'Hide Staff' })).toHaveCount(0);
  await expect(page.getByTestId('hidden-list').getByRole('listitem')).toHaveCount(18);

  await page.getByTestId('hidden-list').getByRole('button', { name: 'Unhide Reports' }).click();
  await expectSidebar(page, ['Home', 'Reports', 'Staff']);
  await page.getByRole('button', { name: 'Unhide All Apps (17)' }).click();
  await expectSidebar(page, MENU);
  await expect(page.getByRole('button', { name: 'Unhide All Apps (0)' })).toBeDisabled();
});

test('moving apps saves the whole order; an unknown route in a saved order is skipped', async ({ page }) => {
  await coreCall('setDevicePref', 'tandora.nav.order', JSON.stringify(['/reports', '/recipes', '/crm', '/no-more']));
  await openApp(page, '/settings/appearance');
  await expectSidebar(page, ['Home', 'Reports', 'Khata', ...MENU.filter((n) => !['Home', 'Reports', 'Khata'].includes(n))]);

  const list = page.getByTestId('order-list');
  await expect(list.getByRole('button', { name: 'Move Reports up' })).toBeDisabled(); // Home stays on top
  await list.getByRole('button', { name: 'Move Reports down' }).click();
  await expect(sidebarApps(page).nth(1)).toHaveText('Khata');
  await expect(sidebarApps(page).nth(2)).toHaveText('Reports');
  await list.getByRole('button', { name: 'Move Scan and sell up' }).click();
  await expect(sidebarApps(page).last()).toHaveText('AI Assistant');
  const saved = (await coreCall<Record<string, string>>('devicePrefs')).result?.['tandora.nav.order'] ?? '[]';
  expect(JSON.parse(saved)).toHaveLength(MENU.length);

  await page.getByRole('button', { name: 'Reset App Order' }).click();
  await expectSidebar(page, MENU);
  await expect(page.getByRole('button', { name: 'Reset App Order' })).toBeDisabled();
});

test('on a phone the bottom bar holds the first apps and More; a long press opens the app’s menu', async ({ page }) => {
  await page.setViewportSize({ width: 420, height: 860 });
  await openApp(page, '/');
  const bar = page.getByTestId('bottom-bar');
  await expect(bar.getByRole('link')).toHaveText(['Home', 'Invoices', 'Khata', 'Orders', 'More']);
  const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
  expect(overflow).toBeLessThanOrEqual(0);

  const longPress = async (name: string) => {
    const box = (await bar.getByRole('link', { name, exact: true }).boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.waitForTimeout(600);
    await page.mouse.up();
  };
  await longPress('Orders');
  const menu = page.getByTestId('app-menu');
  await expect(menu.getByRole('menuitem')).toHaveText([
    'Move Up',
    'Move Down',
    'Hide App',
    'Add to Quick Access (Bottom Bar)',
  ]);
  // The long press opened the menu, not the app.
  await expect(page).toHaveURL(`${origin()}/`);
  await menu.getByRole('menuitem', { name: 'Move Up' }).click();
  await expect(bar.getByRole('link')).toHaveText(['Home', 'Invoices', 'Orders', 'Khata', 'More']);

  // Choosing an app for quick access puts it right after Home.
  await page.getByRole('button', { name: 'Open the menu' }).click();
  await page.getByRole('navigation', { name: 'Menu' }).getByRole('link', { name: 'Reports' }).click();
  await expect(page.getByRole('heading', { level: 1 })).toHaveText('Reports');
  await coreCall('toggleQuickAccess', '/reports');
  await expect(bar.getByRole('link')).toHaveText(['Home', 'Reports', 'Invoices', 'Orders', 'More']);
  await longPress('Reports');
  await expect(menu.getByRole('menuitem', { name: 'Remove from Quick Access' })).toBeVisible();
  await menu.getByRole('menuitem', { name: 'Hide App' }).click();
  await expect(bar.getByRole('link')).toHaveText(['Home', 'Invoices', 'Orders', 'Khata', 'More']);

  // Home has no hide and no quick-access choice; Esc closes the menu.
  await longPress('Home');
  await expect(menu.getByRole('menuitem')).toHaveText(['Move Up', 'Move Down']);
  await page.keyboard.press('Escape');
  await expect(menu).toHaveCount(0);

  // A short tap opens the app; More opens the More page.
  await bar.getByRole('link', { name: 'Khata' }).click();
  await expect(page.getByRole('heading', { level: 1 })).toHaveText('Khata');
  await bar.getByRole('link', { name: 'More' }).click();
  await expect(page.getByRole('heading', { level: 1 })).toHaveText('More');
});

test('the More page offers switching business, the other apps and logging out after asking', async ({ page }) => {
  await openApp(page, '/more');
  await expect(page.getByTestId('more-apps').getByRole('link')).toHaveText([
    'Invoices',
    'Inventory',
    'Reports',
    'Khata',
    'Staff',
    'Bookings',
    'Deals',
    'Calculator',
    'Projects',
    'News',
    'AI Assistant',
    'Settings',
  ]);
  await expect(page.getByRole('button', { name: /^Switch business/ })).toBeVisible();
  for (const later of ['Deals', 'Bookings', 'News', 'Projects']) {
    await page.getByTestId('more-apps').getByRole('link', { name: later }).click();
    await expect(page.getByRole('heading', { level: 1 })).toHaveText(later);
    await expect(page.getByText(`The ${later} screen is not ready yet.`)).toBeVisible();
    await page.goBack();
  }
  await page.getByTestId('more-apps').getByRole('link', { name: 'Calculator' }).click();
  await expect(page.getByRole('heading', { level: 1 })).toHaveText('Shop Calculator');
  await page.goBack();

  await page.getByTestId('logout').click();
  const ask = page.getByTestId('logout-confirm');
  await expect(ask).toContainText('Log out? You will need your PIN to open the app again.');
  await ask.getByRole('button', { name: 'Cancel' }).click();
  await expect(ask).toHaveCount(0);
  await page.getByTestId('logout').click();
  await page.getByTestId('logout-confirm').getByRole('button', { name: 'Log out' }).click();
  await expect(page.getByRole('heading', { level: 1 })).toHaveText('Welcome back');
  await openVault();
});

test('a screen that crashes says so in both languages while the rest of the shell keeps working', async ({ page }) => {
  // The language list arrives broken, so the appearance screen fails while drawing.
  await page.route('**/api/call', async (route) => {
    const body = route.request().postDataJSON() as { op?: string };
    if (body.op === 'langs') await route.fulfill({ json: { ok: true, result: 'not a list' } });
    else await route.continue();
  });
  await openApp(page, '/settings/appearance');
  const panel = page.getByTestId('crash-panel');
  await expect(panel.getByRole('heading', { level: 1 })).toHaveText('This page crashed. / यह पेज क्रैश हो गया।');
  await expect(panel).toContainText(
    'Go back or reopen — your data is safe. Send this screenshot on Help → WhatsApp. / वापस जाओ — डेटा सुरक्षित है।',
  );
  const detail = await page.getByTestId('crash-detail').textContent();
  expect(detail).toMatch(/^TypeError: /);
  expect(detail!.length).toBeLessThanOrEqual(400);
  // The menu still works, and the next screen draws as usual.
  await page.getByTestId('sidebar').getByRole('link', { name: 'Khata' }).click();
  await expect(page.getByRole('heading', { level: 1 })).toHaveText('Khata');
  await expect(page.getByTestId('crash-panel')).toHaveCount(0);
});

test('when the core says a staff member may not open a screen, "No access" stands in its place', async ({ page }) => {
  // Staff sessions come with staff logins; until then the core's answers for one are stood in
  // here (the rules themselves are tested against made-up sessions in the core's unit tests).
  await page.route('**/api/call', async (route) => {
    const body = route.request().postDataJSON() as { op?: string; args?: unknown[] };
    if (body.op === 'canOpenRoute' && body.args?.[0] === '/reports') {
      await route.fulfill({ json: { ok: true, result: { allowed: false, needs: 'reports' } } });
    } else if (body.op === 'navView') {
      const answer = (await (await route.fetch()).json()) as { result: Record<string, unknown> };
      answer.result.who = { kind: 'staff', name: 'Ravi' };
      await route.fulfill({ json: answer });
    } else {
      await route.continue();
    }
  });
  await openApp(page, '/reports');
  const denied = page.getByTestId('no-access');
  await expect(denied.getByRole('heading', { level: 1 })).toHaveText('No access');
  await expect(denied).toContainText('The owner has not given you permission for this section. Please ask the owner to enable it.');
  await expect(page.getByText('Coming soon', { exact: true })).toHaveCount(0);
  await denied.getByTestId('logout').click();
  await expect(page.getByTestId('logout-confirm')).toContainText('Log out? You will need your PIN to open the app again.');
  await page.getByTestId('logout-confirm').getByRole('button', { name: 'Cancel' }).click();
  await denied.getByRole('link', { name: 'Home' }).click();
  await expect(page.getByRole('heading', { level: 1 })).toHaveText('Home');
  // The More page greets the staff member instead of offering to switch business.
  await page.getByTestId('sidebar').getByRole('link', { name: 'More' }).click();
  await expect(page.getByTestId('more-who')).toHaveText('Logged in as Ravi');
  await expect(page.getByRole('button', { name: /^Switch business/ })).toHaveCount(0);
});

for (const look of ['light', 'dark'] as const) {
  test(`the frame with its sidebar reads well in the ${look} look`, async ({ page }, info) => {
    await coreCall('setTheme', look);
    await openApp(page, '/');
    await expect(page.locator('html')).toHaveAttribute('data-theme', look);
    await expectSidebar(page, MENU);
    await page.mouse.move(0, 0);
    await screenPicture(page, info, `home-${look}.png`, { fullPage: false });
  });
}
