// Settings from the owner's side: the settings home, every card of
// Settings → Business saving as it is edited and surviving a reload, the
// single default bank account, and deleting a business behind the owner PIN.
import { expect, test, type Locator, type Page } from '@playwright/test';

import { coreCallAt, picturesInBothLooks, settled, standInPinDirectory, type Target } from './app';
import { startBrisko, type Running } from './harness';

standInPinDirectory({ '411001': { District: 'Pune', State: 'Maharashtra' } });

let own: Running;
test.beforeEach(async () => {
  own = await startBrisko();
  await coreCallAt(own, 'checkVault');
  const made = await coreCallAt(own, 'setupPin', '123456', { name: 'Kapoor Traders' });
  expect(made.ok, made.error).toBe(true);
});
test.afterEach(async () => {
  await own.stop();
});

async function open(page: Page, at: Target, path: string): Promise<void> {
  await page.goto(`${at.origin}${path}#token=${at.token}`);
  await expect(page.locator('.app-header')).toBeVisible();
  await settled(page);
}

async function profile(at: Target): Promise<Record<string, unknown>> {
  const answer = await coreCallAt<Record<string, unknown>>(at, 'getState', ['business']);
  return (answer.result?.business ?? {}) as Record<string, unknown>;
}

// Types into a field and leaves it, which saves it.
async function enter(field: Locator, value: string): Promise<void> {
  await field.fill(value);
  await field.blur();
}

test('the settings home lists every section in order and opens the built ones', async ({ page }) => {
  await open(page, own, '/settings');
  await expect(page.getByRole('heading', { level: 1 })).toHaveText('Settings');
  const rows = page.getByTestId('settings-sections').locator('.settings-section-title');
  await expect(rows).toHaveText([
    'Business',
    'Security',
    'Staff & access',
    'Activity & audit logs',
    'App updates',
    'Data & backup',
    'Appearance',
    'Keyboard shortcuts',
    'Receipt & printing',
    'Privacy',
    'Help',
    'Danger zone',
  ]);
  // Sections not built yet say so and are not links.
  await expect(page.getByTestId('settings-backup')).toContainText('Coming soon');
  await expect(page.getByTestId('settings-backup').locator('a')).toHaveCount(0);
  await expect(page.getByTestId('settings-audit')).toHaveAttribute('href', '/audit');
  await expect(page.getByTestId('settings-appearance')).toHaveAttribute('href', '/settings/appearance');
  await page.getByTestId('settings-security').click();
  await expect(page.getByRole('heading', { level: 1 })).toHaveText('Security');
  await expect(page.getByTestId('owner-pin-card')).toBeVisible();
  await page.getByRole('link', { name: 'Settings' }).first().click();
  await page.getByTestId('settings-business').click();
  await expect(page.getByRole('heading', { level: 1 })).toHaveText('Business');
  // After a save the home says when.
  await coreCallAt(own, 'flushSave');
  await page.goto(`${own.origin}/settings`);
  // On the 24-hour clock, so no "am"/"pm" stands beside another language.
  await expect(page.getByText(/^Auto-saved \d{2}:\d{2}$/)).toBeVisible();
});

test('business edits save as they are made and are still there after a reload', async ({ page }, info) => {
  await open(page, own, '/settings/business');
  const card = page.getByTestId('biz-profile');
  // Typing saves once the typing pauses, not on every key.
  await card.getByLabel('Business name').fill('Kapoor & Sons');
  await expect(page.getByTestId('header-business')).toHaveText('Kapoor & Sons');
  await enter(card.getByLabel('Owner name'), 'Vikram Kapoor');
  await enter(card.getByTestId('biz-phone'), '98-1234 5678 999');
  await expect(card.getByTestId('biz-phone')).toHaveValue('981234567899');
  await card.getByTestId('biz-sells').getByRole('button', { name: 'Products' }).click();

  // The GSTIN gets a tick or a cross as it is typed.
  await card.getByTestId('biz-gstin').fill('27AAPFU0939F1ZX');
  await expect(card.getByTestId('gstin-verdict')).toHaveText('Last character (checksum) is wrong — possible typo.');
  await card.getByTestId('biz-gstin').fill('27aapfu0939f1zv');
  await expect(card.getByTestId('gstin-verdict')).toContainText('Format OK');
  await card.getByTestId('biz-gstin').blur();
  await expect.poll(async () => (await profile(own)).gstin).toBe('27AAPFU0939F1ZV');
  await card.getByTestId('biz-gst').getByRole('button', { name: 'Composition' }).click();
  await expect(card.getByTestId('biz-gst-note')).toHaveText('Your bills print as a bill of supply, without GST charged.');
  // A composition dealer is registered: his GSTIN stays, for his bills of supply.
  await expect(card.getByTestId('biz-gstin')).toHaveValue('27AAPFU0939F1ZV');
  await expect.poll(async () => (await profile(own)).gstStatus).toBe('composition');
  expect((await profile(own)).gstin).toBe('27AAPFU0939F1ZV');
  await card.getByTestId('biz-gst').getByRole('button', { name: 'Registered', exact: true }).click();

  // A six-digit pincode fills the city and state only where they are empty.
  await enter(card.getByTestId('biz-city'), 'Hadapsar');
  await enter(card.getByTestId('biz-pin'), '411001');
  await expect(card.getByTestId('biz-state')).toHaveValue('Maharashtra');
  await expect(card.getByTestId('biz-city')).toHaveValue('Hadapsar');

  // A state other than the GSTIN's is pointed out, and the GSTIN's is offered.
  await expect(card.getByTestId('biz-gstin-state')).toHaveCount(0);
  await enter(card.getByTestId('biz-state'), 'Rajasthan');
  const differs = card.getByTestId('biz-gstin-state');
  await expect(differs).toContainText('This GSTIN is from Maharashtra, but the state is Rajasthan.');
  await differs.getByRole('button', { name: 'Use Maharashtra' }).click();
  await expect(card.getByTestId('biz-state')).toHaveValue('Maharashtra');
  await expect(differs).toHaveCount(0);

  // An e-mail address that cannot be one is refused in words under the field, and not kept.
  const email = card.getByLabel('Business email (replies come here)');
  await enter(email, 'not-an-email');
  await expect(card.getByText('Type an e-mail address like name@example.com.')).toBeVisible();
  await expect(email).toBeFocused();
  expect((await profile(own)).email).toBe('');
  await enter(email, '');

  // Team mode and branches.
  const team = page.getByTestId('biz-team');
  await team.getByRole('button', { name: 'Individual (just me)' }).click();
  await expect(team.getByRole('button', { name: 'Individual (just me)' })).toHaveAttribute('aria-pressed', 'true');
  const branches = page.getByTestId('biz-branches');
  await branches.getByRole('button', { name: 'Add branch' }).click();
  await branches.getByRole('button', { name: 'Save branch' }).click();
  await expect(branches.getByRole('alert')).toHaveText('Please enter the branch name.');
  await branches.getByLabel('Branch name').fill('Godown 2');
  await branches.getByLabel('PIN code').fill('411001');
  await expect(branches.getByLabel('City')).toHaveValue('Pune');
  await branches.getByRole('button', { name: 'Save branch' }).click();
  await expect(branches.getByTestId('branch-item')).toHaveText([/Godown 2.*Pune · Maharashtra · 411001/]);
  await expect(branches.getByRole('heading')).toHaveText('Branches (1)');

  // UPI: a QR drawn from the id and name.
  const upi = page.getByTestId('biz-upi');
  await enter(upi.getByTestId('upi-id'), 'kapoor@okhdfc');
  await expect(upi.getByTestId('upi-qr')).toHaveAttribute('data-payload', 'upi://pay?pa=kapoor%40okhdfc&pn=Kapoor%20%26%20Sons&cu=INR');
  await expect(upi).toContainText('Auto QR from UPI ID. Works with GPay, PhonePe, Paytm.');

  // The mailbox password is kept but never shown back.
  const mail = page.getByTestId('biz-mail');
  await expect(mail.getByTestId('mail-state')).toHaveText('OFF');
  await enter(mail.getByTestId('smtp-user'), 'kapoor.sons@gmail.com');
  await mail.getByTestId('smtp-pass').fill('abcd efgh ijkl mnop');
  await mail.getByRole('button', { name: 'Save app password' }).click();
  await expect(mail.getByTestId('smtp-pass')).toHaveValue('');
  await expect(mail.getByText('LINKED')).toBeVisible();
  await expect(mail.getByTestId('mail-state')).toHaveText('ON · kapoor.sons@gmail.com');
  // Kept in the business, yet never sent to the page, not even in the state.
  expect((await coreCallAt<{ smtpPassSet: boolean }>(own, 'businessSettings')).result?.smtpPassSet).toBe(true);
  expect((await profile(own)).smtpPass).toBeUndefined();
  expect(await page.content()).not.toContain('abcdefghijklmnop');

  await page.reload();
  await expect(page.getByTestId('biz-profile').getByLabel('Business name')).toHaveValue('Kapoor & Sons');
  await expect(page.getByTestId('biz-profile').getByLabel('Owner name')).toHaveValue('Vikram Kapoor');
  await expect(page.getByTestId('biz-profile').getByTestId('biz-pin')).toHaveValue('411001');
  await expect(page.getByTestId('biz-mail').getByTestId('smtp-pass')).toHaveAttribute('placeholder', 'Saved — type a new one to replace it');
  expect(await profile(own)).toMatchObject({
    name: 'Kapoor & Sons',
    owner: 'Vikram Kapoor',
    phone: '981234567899',
    sells: 'products',
    gstStatus: 'registered',
    city: 'Hadapsar',
    state: 'Maharashtra',
    pin: '411001',
    address: 'Hadapsar, Maharashtra, 411001',
    staffMode: 'individual',
    upiId: 'kapoor@okhdfc',
  });
  const listed = (await coreCallAt<{ businesses: { name: string }[] }>(own, 'getState', ['businesses'])).result!;
  expect(listed.businesses[0]!.name).toBe('Kapoor & Sons');

  // The picture of Settings → Business, in both looks.
  await picturesInBothLooks(page, info, own, 'settings');
});

test('bank accounts: the checks in order, one default, and deleting the last empties the bill fields', async ({ page }) => {
  await open(page, own, '/settings/business');
  const banks = page.getByTestId('biz-banks');
  const save = () => banks.getByRole('button', { name: 'Save account' }).click();
  await banks.getByRole('button', { name: 'Add bank account' }).click();
  const refusals: [string, string, string, string][] = [
    ['', '', '', 'Please enter the bank name.'],
    ['HDFC Bank', '', '', 'Please enter the account number.'],
    ['HDFC Bank', '5010 0012', '', 'Please enter the IFSC code.'],
    ['HDFC Bank', '5010 0012', 'hdfc 00', 'IFSC code is invalid (usually 11 characters, e.g. HDFC0001234).'],
  ];
  for (const [bank, number, ifsc, says] of refusals) {
    await banks.getByLabel('Bank name').fill(bank);
    await banks.getByLabel('Account number').fill(number);
    await banks.getByLabel('IFSC code').fill(ifsc);
    await save();
    await expect(banks.getByTestId('bank-error'), says).toHaveText(says);
  }
  await banks.getByLabel('IFSC code').fill('hdfc 0001234');
  await save();
  await expect(banks.getByTestId('bank-item')).toHaveCount(1);
  await expect(banks.getByTestId('bank-item').locator('.badge')).toHaveText('Default');
  await expect(banks.getByTestId('bank-item')).toContainText('50100012 · HDFC0001234');

  await banks.getByRole('button', { name: 'Add bank account' }).click();
  await banks.getByLabel('Bank name').fill('State Bank');
  await banks.getByLabel('Account number').fill('3344');
  await banks.getByLabel('IFSC code').fill('SBIN0000123');
  await banks.getByLabel('Use as the default account on bills').check();
  await save();
  await expect(banks.getByRole('heading')).toHaveText('Bank accounts (2)');
  const defaults = banks.getByTestId('bank-item').filter({ has: page.locator('.badge', { hasText: 'Default' }) });
  await expect(defaults).toHaveCount(1);
  await expect(defaults).toContainText('State Bank');
  expect(await profile(own)).toMatchObject({ bankName: 'State Bank', bankAccount: '3344', bankIfsc: 'SBIN0000123' });

  await banks.getByTestId('bank-item').filter({ hasText: 'HDFC Bank' }).getByRole('button', { name: 'Set as default' }).click();
  await expect(defaults).toContainText('HDFC Bank');
  // Deleting the default makes the one left the default.
  await banks.getByRole('button', { name: 'Delete HDFC Bank' }).click();
  await expect(banks.getByTestId('bank-item')).toHaveCount(1);
  await expect(defaults).toContainText('State Bank');
  await banks.getByRole('button', { name: 'Delete State Bank' }).click();
  await expect(banks.getByText('No bank account yet. Add one to print it on your bills.')).toBeVisible();
  expect(await profile(own)).toMatchObject({ bankAccounts: [], bankName: '', bankAccount: '', bankIfsc: '', bankBranch: '' });
});

test('deleting a business asks for the owner PIN and refuses a short or wrong one', async ({ page }) => {
  expect((await coreCallAt(own, 'createBusiness', { name: 'Second Shop' }, false)).ok).toBe(true);
  await open(page, own, '/settings');
  await page.getByTestId('settings-danger').click();
  const danger = page.getByTestId('biz-danger');
  await expect(danger).toBeInViewport();
  await danger.getByRole('button', { name: 'Delete this business' }).click();
  const dialog = page.getByRole('dialog', { name: 'Delete this business?' });
  await expect(dialog).toContainText('An encrypted cloud copy stays on the server for 7 days.');
  await expect(dialog).not.toContainText('set up a new one');
  // Esc closes it without deleting.
  await page.keyboard.press('Escape');
  await expect(dialog).toHaveCount(0);
  await danger.getByRole('button', { name: 'Delete this business' }).click();

  const pin = dialog.getByLabel('Enter owner PIN to confirm');
  const cases: [string, string][] = [
    ['12', 'PIN must be 6–12 digits.'],
    ['', 'PIN must be 6–12 digits.'],
    ['999999', 'Wrong PIN.'],
  ];
  for (const [typed, says] of cases) {
    await pin.fill(typed);
    await dialog.getByRole('button', { name: 'Delete forever' }).click();
    await expect(dialog.locator('.field-error')).toHaveText(says);
  }
  let left = (await coreCallAt<{ businesses: { name: string }[] }>(own, 'getState', ['businesses'])).result!;
  expect(left.businesses.map((b) => b.name).sort()).toEqual(['Kapoor Traders', 'Second Shop']);

  await pin.fill('123456');
  await dialog.getByRole('button', { name: 'Delete forever' }).click();
  // The other business opens.
  await expect(page.getByTestId('header-business')).toHaveText('Kapoor Traders');
  left = (await coreCallAt<{ businesses: { name: string }[] }>(own, 'getState', ['businesses'])).result!;
  expect(left.businesses.map((b) => b.name)).toEqual(['Kapoor Traders']);

  // The only business: the dialog says a new one will be asked for, and the wizard follows.
  await open(page, own, '/settings/business');
  await page.getByRole('button', { name: 'Delete this business' }).click();
  await expect(dialog).toContainText('This is your only business, so you will be asked to set up a new one.');
  await dialog.getByLabel('Enter owner PIN to confirm').fill('123456');
  await dialog.getByRole('button', { name: 'Delete forever' }).click();
  await expect(page.getByTestId('ob-count')).toHaveText('Step 1 of 6');
});
