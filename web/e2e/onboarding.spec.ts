// The set-up wizard from the owner's side: a new device goes from the vault
// set-up through the six steps to the home screen; the language changes at
// once; a draft comes back after a reload but not after eight days; a PIN
// code fills only the empty city and state; and adding a second business
// never drops a first one that is really called "My Business". Each test runs
// its own program on its own data folder.
import { expect, test, type Page } from '@playwright/test';

import { coreCallAt, finishWizard, picturesInBothLooks, standInPinDirectory, type Target } from './app';
import { startBrisko, type Running } from './harness';

// The postal directory knows these two codes; lookups never leave the machine.
standInPinDirectory({
  '452001': { District: 'Indore', State: 'Madhya Pradesh' },
  '411001': { District: 'Pune', State: 'Maharashtra' },
});

let own: Running;
test.beforeEach(async () => {
  own = await startBrisko();
});
test.afterEach(async () => {
  await own.stop();
});

async function open(page: Page, at: Target): Promise<void> {
  await page.goto(`${at.origin}/#token=${at.token}`);
}

async function state(at: Target, ...fields: string[]): Promise<Record<string, unknown>> {
  const answer = await coreCallAt<Record<string, unknown>>(at, 'getState', fields);
  expect(answer.ok, answer.error).toBe(true);
  return answer.result ?? {};
}

// A vault set up through the core, as an earlier visit would have, with no business named yet.
async function setUp(at: Target): Promise<void> {
  await coreCallAt(at, 'checkVault');
  const made = await coreCallAt(at, 'setupPin', '123456', {});
  expect(made.ok, made.error).toBe(true);
}

const count = (page: Page) => page.getByTestId('ob-count');
const title = (page: Page) => page.getByRole('heading', { level: 1 });
const next = (page: Page) => page.getByRole('button', { name: 'Continue', exact: true }).click();

// A picture of the given size, drawn by the browser itself.
async function picture(page: Page, width: number, height: number): Promise<Buffer> {
  const url = await page.evaluate(
    ([w, h]) => {
      const c = document.createElement('canvas');
      c.width = w!;
      c.height = h!;
      const ctx = c.getContext('2d')!;
      ctx.fillStyle = '#0f6e5c';
      ctx.fillRect(0, 0, w!, h!);
      ctx.fillStyle = '#ffffff';
      ctx.fillRect(w! / 4, h! / 4, w! / 2, h! / 2);
      return c.toDataURL('image/png');
    },
    [width, height],
  );
  return Buffer.from(url.split(',')[1]!, 'base64');
}

// Width and height of a PNG data address (from its header).
function pngSize(dataUrl: string): [number, number] {
  const bytes = Buffer.from(dataUrl.split(',')[1]!, 'base64');
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

test('a new device: vault set-up, the six steps with their checks, then home with a wholesale profile', async ({ page }) => {
  await open(page, own);
  await page.getByLabel('Choose a PIN').fill('123456');
  await page.getByLabel('Confirm PIN').fill('123456');
  await page.getByRole('button', { name: 'Create secure vault' }).click();

  // Step 1: the name needs two letters; Enter moves from field to field.
  await expect(count(page)).toHaveText('Step 1 of 6');
  await expect(title(page)).toHaveText("Let's get to know you");
  await expect(page.getByRole('progressbar')).toHaveAttribute('aria-valuenow', '1');
  await expect(page.getByRole('button', { name: 'Back' })).toBeDisabled();
  await expect(page.getByLabel('First name')).toBeFocused();
  await expect(page.getByText('Enter moves to the next field.')).toBeVisible();
  await page.keyboard.type('R');
  await page.keyboard.press('Enter');
  await expect(page.getByLabel('Last name')).toBeFocused();
  await page.keyboard.type('Gupta');
  await page.keyboard.press('Enter');
  await expect(page.getByText('Please enter at least 2 letters.')).toBeVisible();
  await expect(count(page)).toHaveText('Step 1 of 6');
  await expect(page.getByLabel('First name')).toBeFocused();
  await page.keyboard.type('amesh');
  await expect(page.getByText('Please enter at least 2 letters.')).toHaveCount(0);
  await next(page);

  // Step 2: wholesale is chosen, the shop kind is not open yet.
  await expect(count(page)).toHaveText('Step 2 of 6');
  // A step of choices only has no fields for Enter to move through.
  await expect(page.getByText('Enter moves to the next field.')).toHaveCount(0);
  await expect(title(page)).toHaveText('What kind of business do you run?');
  await expect(page.getByText('Brisko gives each kind of business its own set of tools.')).toBeVisible();
  await expect(page.getByTestId('ob-kind-wholesale')).toHaveAttribute('aria-checked', 'true');
  await expect(page.getByTestId('ob-kind-retail')).toContainText('Coming soon');
  await expect(page.getByTestId('ob-kind-retail')).toHaveAttribute('aria-disabled', 'true');
  // Back and forth keeps what was typed.
  await page.getByRole('button', { name: 'Back' }).click();
  await expect(page.getByLabel('First name')).toHaveValue('Ramesh');
  await next(page);
  await next(page);

  // Step 3: the business name and who works there.
  await expect(title(page)).toHaveText('Name your business');
  await expect(page.getByTestId('ob-staff').getByRole('button', { name: '1–5 staff' })).toHaveAttribute('aria-pressed', 'true');
  await page.getByLabel('Business name').fill('G');
  await next(page);
  await expect(page.getByText('Please enter at least 2 letters.')).toBeVisible();
  await page.getByLabel('Business name').fill('Gupta Traders');
  await page.getByTestId('ob-staff').getByRole('button', { name: 'Just me' }).click();
  await next(page);

  // Step 4: contact; the PIN code fills the empty city and state.
  await expect(count(page)).toHaveText('Step 4 of 6');
  await page.getByLabel('Phone').fill('98765 43210');
  await page.getByLabel('Shop / godown address').fill('12 Mandi Road');
  // An e-mail or PIN code that cannot be one holds the step, said beside its field.
  await page.getByLabel('E-mail').fill('not-an-email');
  await next(page);
  await expect(page.getByText('Type an e-mail address like name@example.com.')).toBeVisible();
  await expect(count(page)).toHaveText('Step 4 of 6');
  await page.getByLabel('E-mail').fill('');
  await page.getByLabel('PIN code').fill('30200');
  await next(page);
  await expect(page.getByText('A PIN code has 6 digits and does not start with 0.')).toBeVisible();
  await expect(count(page)).toHaveText('Step 4 of 6');
  await page.getByLabel('PIN code').fill('452001');
  await expect(page.getByLabel('City')).toHaveValue('Indore');
  await expect(page.getByLabel('State')).toHaveValue('Madhya Pradesh');
  await next(page);

  // Step 5: a wrong GSTIN is flagged while typed and holds the step; "Not registered" keeps none.
  await expect(title(page)).toHaveText('GST and payments');
  await page.getByLabel('GSTIN').fill('27aapfu 0939f1zx');
  await expect(page.getByLabel('GSTIN')).toHaveValue('27AAPFU0939F1ZX');
  await expect(page.getByText('This GSTIN does not look right. Check all 15 characters.')).toBeVisible();
  await next(page);
  await expect(count(page)).toHaveText('Step 5 of 6');
  await page.getByLabel('GSTIN').fill('27AAPFU0939F1ZV');
  await expect(page.getByText('This GSTIN does not look right. Check all 15 characters.')).toHaveCount(0);
  // A composition dealer has a GSTIN too.
  await page.getByTestId('ob-gst').getByRole('button', { name: 'Composition' }).click();
  await expect(page.getByLabel('GSTIN')).toHaveValue('27AAPFU0939F1ZV');
  await page.getByTestId('ob-gst').getByRole('button', { name: 'Not registered' }).click();
  await expect(page.getByLabel('GSTIN')).toHaveCount(0);
  await page.getByLabel('UPI ID for payment QR').fill('gupta@okaxis');
  await next(page);

  // Step 6: a large logo is scaled down in the page before it is kept.
  await expect(title(page)).toHaveText('Logo and signature');
  await page.getByTestId('ob-logo-file').setInputFiles({ name: 'logo.png', mimeType: 'image/png', buffer: await picture(page, 1200, 600) });
  await expect(page.getByTestId('ob-logo').getByRole('button', { name: 'Change' })).toBeVisible();
  await page.getByTestId('ob-sign-file').setInputFiles({ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('hello') });
  await expect(page.getByTestId('ob-sign')).toContainText('Choose a PNG, JPEG or WebP picture.');
  await page.getByRole('button', { name: 'Start using Brisko' }).click();

  await expect(page.getByTestId('header-business')).toHaveText('Gupta Traders');
  const after = await state(own, 'business', 'businesses', 'devicePrefs');
  const profile = after.business as Record<string, unknown>;
  expect(profile).toMatchObject({
    app: 'brisko',
    name: 'Gupta Traders',
    owner: 'Ramesh Gupta',
    type: 'Wholesaler / Distributor',
    sells: 'products',
    currency: 'INR',
    workshop: 'retail',
    staffMode: 'individual',
    gstStatus: 'unregistered',
    phone: '9876543210',
    address: '12 Mandi Road, Indore, Madhya Pradesh, 452001',
    upiId: 'gupta@okaxis',
    upiName: 'Gupta Traders',
    country: 'India',
    branches: [],
  });
  expect(profile.gstin).toBe('');
  expect(profile.signatureImage).toBeUndefined();
  expect(pngSize(String(profile.logo))).toEqual([512, 256]);
  expect(after.businesses).toMatchObject([{ name: 'Gupta Traders' }]);
  // The draft is gone once the business exists.
  expect((after.devicePrefs as Record<string, string>)['brisko.onboarding.draft']).toBeUndefined();
});

test('the language picked in the first step changes the wizard at once', async ({ page }) => {
  await setUp(own);
  await open(page, own);
  await expect(title(page)).toHaveText("Let's get to know you");
  await page.getByTestId('ob-lang').getByRole('button', { name: 'हिन्दी' }).click();
  await expect(title(page)).toHaveText('पहले आपके बारे में');
  await expect(count(page)).toHaveText('चरण 1 / 6');
  await expect(page.getByRole('button', { name: 'आगे बढ़ें' })).toBeVisible();
  expect((await state(own, 'lang')).lang).toBe('hi');
  await page.getByTestId('ob-lang').getByRole('button', { name: 'বাংলা' }).click();
  await expect(title(page)).toHaveText('আগে আপনার কথা জানি');
  await page.getByTestId('ob-lang').getByRole('button', { name: 'English' }).click();
  await expect(title(page)).toHaveText("Let's get to know you");
});

test('a draft resumes at its step after a reload, and one older than seven days starts again', async ({ page }, info) => {
  await setUp(own);
  await open(page, own);
  await page.getByLabel('First name').fill('Sunita');
  await next(page);
  await next(page);
  await page.getByLabel('Business name').fill('Sunita Agencies');
  await page.getByTestId('ob-staff').getByRole('button', { name: '6+ staff' }).click();
  await next(page);
  await expect(count(page)).toHaveText('Step 4 of 6');
  await page.getByLabel('City').fill('Nagpur');
  // The draft is written a moment after the typing stops.
  await expect
    .poll(async () => JSON.parse(((await state(own, 'devicePrefs')).devicePrefs as Record<string, string>)['brisko.onboarding.draft'] ?? '{}').form?.city)
    .toBe('Nagpur');

  await page.reload();
  await expect(count(page)).toHaveText('Step 4 of 6');
  await expect(page.getByLabel('City')).toHaveValue('Nagpur');
  await page.getByRole('button', { name: 'Back' }).click();
  await expect(page.getByLabel('Business name')).toHaveValue('Sunita Agencies');
  await expect(page.getByTestId('ob-staff').getByRole('button', { name: '6+ staff' })).toHaveAttribute('aria-pressed', 'true');

  // The picture of a wizard step, in both looks.
  await picturesInBothLooks(page, info, own, 'onboarding');

  // Eight days old: the wizard starts from the first step with nothing filled in.
  const eightDaysAgo = Date.now() - 8 * 86_400_000;
  const old = JSON.stringify({ at: eightDaysAgo, step: 'contact', form: { first: 'Sunita', bizName: 'Sunita Agencies' } });
  expect((await coreCallAt(own, 'setDevicePref', 'brisko.onboarding.draft', old)).ok).toBe(true);
  await page.reload();
  await expect(count(page)).toHaveText('Step 1 of 6');
  await expect(page.getByLabel('First name')).toHaveValue('');
});

test('a PIN code fills only the city and state that are still empty', async ({ page }) => {
  await setUp(own);
  await open(page, own);
  await page.getByLabel('First name').fill('Anil');
  await next(page);
  await next(page);
  await page.getByLabel('Business name').fill('Anil Stores');
  await next(page);
  // The step fits a 420 px wide window.
  await page.setViewportSize({ width: 420, height: 860 });
  expect(await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth)).toBeLessThanOrEqual(0);
  await page.getByLabel('City').fill('Mhow');
  await page.getByLabel('PIN code').fill('45200');
  await page.getByLabel('PIN code').pressSequentially('1x');
  await expect(page.getByLabel('PIN code')).toHaveValue('452001');
  await expect(page.getByLabel('State')).toHaveValue('Madhya Pradesh');
  await expect(page.getByLabel('City')).toHaveValue('Mhow');
  // A code the directory does not know leaves both as they are.
  await page.getByLabel('State').fill('');
  await page.getByLabel('PIN code').fill('999999');
  await expect(page.getByLabel('PIN code')).toHaveAccessibleName('PIN code');
  await expect(page.getByLabel('State')).toHaveValue('');
});

test('adding a second business keeps a first one that is really called "My Business"', async ({ page }) => {
  await setUp(own);
  await open(page, own);
  await finishWizard(page, { bizName: 'My Business' });
  await expect(page.getByTestId('header-business')).toHaveText('My Business');
  const first = (await state(own, 'activeBizId')).activeBizId;

  await page.getByTestId('header-business').click();
  await page.getByRole('button', { name: 'Add business' }).click();
  // The back arrow of the first step returns to the picker.
  await expect(count(page)).toHaveText('Step 1 of 6');
  await page.getByRole('button', { name: 'Back' }).click();
  await expect(title(page)).toHaveText('Choose a business');
  await page.getByRole('button', { name: 'Add business' }).click();
  await finishWizard(page, { bizName: 'Verma Distributors', staff: '6+ staff' });
  await expect(page.getByTestId('header-business')).toHaveText('Verma Distributors');

  const both = await state(own, 'businesses', 'business');
  expect((both.businesses as { id: string; name: string }[]).map((b) => b.name).sort()).toEqual(['My Business', 'Verma Distributors']);
  expect(both.business).toMatchObject({ staffMode: 'team' });
  // The first business still opens, with its name.
  expect((await coreCallAt(own, 'switchBusiness', first)).result).toBe(true);
  expect(((await state(own, 'business')).business as { name: string }).name).toBe('My Business');
});
