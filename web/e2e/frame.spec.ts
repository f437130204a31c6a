// The frame around the screens: routes, the access key, the connection
// message and the light/dark look.
import { expect, test, type Locator } from '@playwright/test';

import { coreCall, openApp, openVault, origin, settled } from './app';
import { startBrisko } from './harness';

// Every route of the Brisko build with the name its "Coming soon" panel shows.
const ROUTES: { path: string; name: string }[] = [
  { path: '/', name: 'Home' },
  { path: '/orders', name: 'Orders' },
  { path: '/purchases', name: 'Purchases' },
  { path: '/bank', name: 'Bank & cheques' },
  { path: '/expenses', name: 'Expenses' },
  { path: '/assets', name: 'Assets' },
  { path: '/reports', name: 'Reports' },
  { path: '/analytics', name: 'Analytics' },
  { path: '/staff', name: 'Staff' },
  { path: '/attendance', name: 'Attendance' },
  { path: '/salary', name: 'Salary' },
  { path: '/leave', name: 'Leave' },
  { path: '/help', name: 'AI Assistant' },
];

test('every screen not built yet shows a plain "Coming soon" naming it, reached from the sidebar', async ({ page }) => {
  await openApp(page, '/');
  const nav = page.getByRole('navigation');
  for (const r of ROUTES) {
    await nav.getByRole('link', { name: r.name, exact: true }).click();
    await expect(page).toHaveURL(`${origin()}${r.path}`);
    await expect(page.getByRole('heading', { level: 1 })).toHaveText(r.name);
    await expect(page.getByText('Coming soon', { exact: true })).toBeVisible();
    await expect(page.getByText(`The ${r.name} screen is not ready yet.`)).toBeVisible();
    await expect(nav.getByRole('link', { name: r.name, exact: true })).toHaveAttribute('aria-current', 'page');
  }
  // Built screens show themselves instead.
  const built: { name: string; heading: string; path?: string }[] = [
    { name: 'More', heading: 'More' },
    { name: 'Settings', heading: 'Settings' },
    { name: 'Inventory', heading: 'Inventory' },
    { name: 'Activity Logs', heading: 'Activity & audit logs' },
    { name: 'Sales', heading: 'Sales & Products', path: '/sales' },
    { name: 'Khata', heading: 'Khata', path: '/crm' },
    // This business has no GSTIN, so the invoices screen says what to add first.
    { name: 'Invoices', heading: 'Add your GSTIN first — invoices need it by law.', path: '/invoices' },
    // "Scan and sell" in the menu is the counter itself.
    { name: 'Scan and sell', heading: 'Sales & Products', path: '/sales' },
  ];
  for (const b of built) {
    await nav.getByRole('link', { name: b.name, exact: true }).click();
    if (b.path) await expect(page).toHaveURL(`${origin()}${b.path}`);
    await expect(page.getByRole('heading', { level: 1 })).toHaveText(b.heading);
    // (Settings marks its sections not built yet "Coming soon" too; the screen itself is built.)
    await expect(page.getByText(`The ${b.name} screen is not ready yet.`)).toHaveCount(0);
  }
});

test('a deep address loads its screen directly, and an unknown one says there is nothing there', async ({ page }) => {
  await openApp(page, '/purchases');
  await expect(page.getByRole('heading', { level: 1 })).toHaveText('Purchases');
  await openApp(page, '/no/such/screen');
  await expect(page.getByRole('heading', { level: 1 })).toHaveText('Nothing here');
  await page.getByRole('link', { name: 'Home' }).last().click();
  await expect(page.getByRole('heading', { level: 1 })).toHaveText('Home');
});

test('the key moves from the address into session storage and keeps working after a reload', async ({ page }) => {
  await openApp(page, '/calculator');
  await expect(page).toHaveURL(`${origin()}/calculator`);
  const kept = await page.evaluate(() => window.sessionStorage.getItem('tandora.token'));
  expect(kept).toBe(process.env.BRISKO_TOKEN);
  await page.reload();
  await expect(page.getByRole('heading', { name: 'Shop Calculator' })).toBeVisible();
  await settled(page);
  await page.keyboard.type('1200');
  await expect(page.getByTestId('pad-display')).toHaveText('1,200');
  await expect(page.getByTestId('connection-banner')).toHaveCount(0);
});

test('without a key, or with a wrong one, the page says so in plain words', async ({ page }) => {
  await page.goto(`${origin()}/calculator`);
  await expect(page.getByTestId('startup')).toHaveText(
    'This page was opened without its access key. Open Brisko from its window, or use the address it printed when it started.',
  );
  await page.goto('about:blank');
  await page.goto(`${origin()}/calculator#token=0000`);
  await expect(page.getByTestId('startup')).toContainText('Brisko did not accept this page’s access key');
});

test('when the program stops answering a banner says so, and it goes once answers come back', async ({ page }) => {
  await openApp(page, '/calculator');
  await page.keyboard.type('12');
  await expect(page.getByTestId('pad-display')).toHaveText('12');
  // Only calls are cut off here, not the event stream: a save of earlier
  // tests' changes landing meanwhile would announce itself on the stream,
  // and a program heard from is reachable. So none is left waiting.
  expect((await coreCall('flushSave')).ok).toBe(true);
  await page.route('**/api/call', (route) => route.abort('connectionrefused'));
  await page.keyboard.type('3');
  await expect(page.getByTestId('connection-banner')).toHaveText(
    'Brisko is not reachable. Check that the program is running; this page reconnects by itself.',
  );
  await page.unroute('**/api/call');
  await page.keyboard.type('4');
  await expect(page.getByTestId('pad-display')).toHaveText('1,234');
  await expect(page.getByTestId('connection-banner')).toHaveCount(0);
});

test('when the program itself stops, the open page says it is not reachable', async ({ page }) => {
  // A program of this test's own, so stopping it leaves the others' running.
  const own = await startBrisko();
  try {
    await openVault(own);
    await page.goto(`${own.origin}/calculator#token=${own.token}`);
    await expect(page.getByRole('heading', { name: 'Shop Calculator' })).toBeVisible();
    await settled(page);
    await page.keyboard.type('75');
    await expect(page.getByTestId('pad-display')).toHaveText('75');
    await expect(page.getByTestId('connection-banner')).toHaveCount(0);
    await own.stop();
    await expect(page.getByTestId('connection-banner')).toHaveText(
      'Brisko is not reachable. Check that the program is running; this page reconnects by itself.',
    );
  } finally {
    await own.stop();
  }
});

test('the look switches between light and dark and is remembered on this device', async ({ page }) => {
  await openApp(page, '/calculator');
  const html = page.locator('html');
  await expect(html).toHaveAttribute('data-theme', 'light');
  await expect(page.locator('body')).toHaveCSS('background-color', 'rgb(247, 246, 242)');
  await page.getByRole('button', { name: 'Switch to the dark look' }).click();
  await expect(html).toHaveAttribute('data-theme', 'dark');
  await expect(page.locator('body')).toHaveCSS('background-color', 'rgb(13, 13, 15)');
  await expect(page.locator('meta[name="theme-color"]')).toHaveAttribute('content', '#0d0d0f');
  await page.reload();
  await expect(html).toHaveAttribute('data-theme', 'dark');
  await page.getByRole('button', { name: 'Switch to the light look' }).click();
  await expect(html).toHaveAttribute('data-theme', 'light');
});

test('the whole frame works from the keyboard: skip link, sidebar links, tabs', async ({ page }) => {
  await openApp(page, '/');
  await page.keyboard.press('Tab');
  await expect(page.getByRole('link', { name: 'Skip to the screen' })).toBeFocused();
  // Walk the sidebar with Tab to More, open it with Enter, then on to the calculator the same way.
  const walkTo = async (link: Locator) => {
    for (let i = 0; i < 40 && !(await link.evaluate((el) => el === document.activeElement)); i++) {
      await page.keyboard.press('Tab');
    }
    await expect(link).toBeFocused();
    await page.keyboard.press('Enter');
  };
  await walkTo(page.getByRole('navigation').getByRole('link', { name: 'More', exact: true }));
  await expect(page.getByRole('heading', { level: 1 })).toHaveText('More');
  await walkTo(page.getByTestId('more-apps').getByRole('link', { name: 'Calculator', exact: true }));
  await expect(page.getByRole('heading', { level: 1 })).toHaveText('Shop Calculator');
  // The focus moved to the screen: the next Tab lands on its selected tab, arrows move along the row.
  await page.keyboard.press('Tab');
  await expect(page.getByRole('tab', { name: 'Billing' })).toBeFocused();
  await page.keyboard.press('ArrowRight');
  await expect(page.getByRole('tab', { name: 'GST & Discount' })).toHaveAttribute('aria-selected', 'true');
  await page.keyboard.press('End');
  await expect(page.getByRole('tab', { name: 'Tape' })).toHaveAttribute('aria-selected', 'true');
  await expect(page.getByText('Nothing on the tape yet. Bill an item, or save a GST entry.')).toBeVisible();
});
