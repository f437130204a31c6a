// The vault from the owner's side: set-up on a new device, naming the
// business through the set-up wizard, locking and unlocking, several businesses, changing the owner
// PIN and the storage-full banner. Each test runs its own program on its own
// data folder, so nothing one test does can open or lock another's vault.
import { expect, test, type Locator, type Page } from '@playwright/test';
import { spawn, spawnSync } from 'node:child_process';
import { join } from 'node:path';

import { coreCallAt, finishWizard, type Target } from './app';
import { newDataDir, removeDataDir, startBrisko, type Running } from './harness';

let own: Running;

test.beforeEach(async () => {
  own = await startBrisko();
});
test.afterEach(async () => {
  await own.stop();
});

async function open(page: Page, at: Target, path = '/'): Promise<void> {
  await page.goto(`${at.origin}${path}#token=${at.token}`);
}

async function state(at: Target, ...fields: string[]): Promise<Record<string, unknown>> {
  const answer = await coreCallAt<Record<string, unknown>>(at, 'getState', fields);
  expect(answer.ok, answer.error).toBe(true);
  return answer.result ?? {};
}

// The open business's ingredients, read as its owner reads the business.
async function ingredients(at: Target): Promise<unknown[]> {
  const answer = await coreCallAt<{ ingredients: unknown[] }>(at, 'businessSnapshot');
  expect(answer.ok, answer.error).toBe(true);
  return answer.result?.ingredients ?? [];
}

// Sets up a vault through the core, as an earlier visit would have.
async function setUp(at: Target, pin: string, name: string): Promise<void> {
  await coreCallAt(at, 'checkVault');
  const made = await coreCallAt(at, 'setupPin', pin, { name });
  expect(made.ok, made.error).toBe(true);
}

const lockError = (page: Page) => page.getByTestId('lock-error');
const unlockButton = (page: Page) => page.getByRole('button', { name: 'Unlock', exact: true });
const headerBusiness = (page: Page) => page.getByTestId('header-business');

// Presses pad keys: digits, and 'back' for backspace.
async function padType(page: Page, keys: string | readonly string[]): Promise<void> {
  for (const k of typeof keys === 'string' ? [...keys] : keys) await page.getByTestId(`pin-key-${k}`).click();
}

async function unlockWith(page: Page, pin: string): Promise<void> {
  await expect(page.getByRole('heading', { level: 1 })).toHaveText('Welcome back');
  await page.getByLabel('Owner PIN').fill(pin);
  await unlockButton(page).click();
}

test('a new device: the set-up refuses bad PINs, the business is named, and locking keeps its data', async ({ page }) => {
  await open(page, own);
  await expect(page.getByRole('heading', { level: 1 })).toHaveText('Set up your vault');
  await expect(page.getByText('Create an owner PIN — it encrypts everything on this device.')).toBeVisible();
  await expect(page.getByText('Locally encrypted · AES-256')).toBeVisible();
  // Only what this build offers: no staff tab, no recovery, no fingerprint.
  await expect(page.getByText('Forgot PIN?')).toHaveCount(0);
  await expect(page.getByText('Staff', { exact: true })).toHaveCount(0);

  const refusals: { pin: string; confirm: string; says: string }[] = [
    { pin: '1234', confirm: '1234', says: 'PIN must be 6–12 digits.' },
    { pin: '', confirm: '', says: 'PIN must be 6–12 digits.' },
    // Letters never reach a number PIN: "12ab34" is 1234.
    { pin: '12ab34', confirm: '12ab34', says: 'PIN must be 6–12 digits.' },
    { pin: '123456', confirm: '123457', says: 'PINs do not match.' },
    // The rule is told before the mismatch.
    { pin: '12345', confirm: '99', says: 'PIN must be 6–12 digits.' },
  ];
  for (const r of refusals) {
    await page.getByLabel('Choose a PIN').fill(r.pin);
    await page.getByLabel('Confirm PIN').fill(r.confirm);
    await page.getByRole('button', { name: 'Create secure vault' }).click();
    await expect(lockError(page), JSON.stringify(r)).toHaveText(r.says);
  }
  await expect(page.getByLabel('Choose a PIN')).toHaveValue('12345');
  expect((await state(own, 'hasVault')).hasVault).toBe(false);

  await page.getByLabel('Choose a PIN').fill('123456');
  await page.getByLabel('Confirm PIN').fill('123456');
  await page.getByRole('button', { name: 'Create secure vault' }).click();

  // The vault has no business name yet: the set-up wizard names it first.
  await finishWizard(page, { bizName: 'Sharma Traders' });
  await expect(headerBusiness(page)).toHaveText('Sharma Traders');
  await expect(page.getByRole('heading', { level: 1 })).toHaveText('Home');
  const named = await state(own, 'businesses', 'hasVault', 'locked');
  expect(named).toMatchObject({ hasVault: true, locked: false, businesses: [{ name: 'Sharma Traders' }] });

  // Some data of the business, then lock it away.
  const added = await coreCallAt(own, 'addIngredient', { name: 'Basmati rice', unit: 'kg' });
  expect(added.ok, added.error).toBe(true);
  await page.getByRole('button', { name: 'Lock now' }).click();
  await expect(page.getByRole('heading', { level: 1 })).toHaveText('Welcome back');
  await expect(page.getByText('Enter your PIN to open your business.')).toBeVisible();
  // Nothing of the business stays readable behind the lock screen.
  expect(await state(own, 'locked')).toMatchObject({ locked: true });
  expect((await coreCallAt(own, 'businessSnapshot')).error).toBe('The business is locked.');

  // The button waits for four characters; the pad types and takes back digits.
  await padType(page, '123');
  await expect(page.getByLabel('Owner PIN')).toHaveValue('123');
  await expect(unlockButton(page)).toBeDisabled();
  await padType(page, ['9', 'back']);
  await expect(page.getByLabel('Owner PIN')).toHaveValue('123');
  await padType(page, '457');
  await expect(unlockButton(page)).toBeEnabled();
  await unlockButton(page).click();
  await expect(lockError(page)).toHaveText('Wrong PIN. Try again.');
  await expect(page.getByLabel('Owner PIN')).toHaveValue('');
  expect((await state(own, 'locked')).locked).toBe(true);

  // A password attempt shorter than eight characters is not even tried.
  await page.getByRole('button', { name: 'Use a password instead' }).click();
  await expect(page.getByLabel('Owner password')).toBeVisible();
  await expect(page.getByTestId('pin-key-1')).toHaveCount(0);
  await page.getByLabel('Owner password').fill('abcd');
  await unlockButton(page).click();
  await expect(lockError(page)).toHaveText('Password must be 8–64 characters, with at least one letter or symbol.');
  await expect(page.getByText('Enter your password to open your business.')).toBeVisible();
  await page.getByRole('button', { name: 'Use a number PIN' }).click();

  // The right PIN from the physical keyboard, with Enter.
  await page.getByLabel('Owner PIN').focus();
  await page.keyboard.type('123456');
  await page.keyboard.press('Enter');
  await expect(headerBusiness(page)).toHaveText('Sharma Traders');
  expect(await ingredients(own)).toMatchObject([{ name: 'Basmati rice', unit: 'kg' }]);
  expect((await state(own, 'business')).business).toMatchObject({ name: 'Sharma Traders' });
});

test('a password chosen at set-up is remembered, and the vault opens with it after the program restarts', async ({ page }) => {
  await own.stop();
  const dir = newDataDir();
  try {
    let run = await startBrisko({ dataDir: dir });
    try {
      await open(page, run);
      await page.getByRole('button', { name: 'Use a password instead' }).click();
      const cases: { secret: string; says: string }[] = [
        { secret: 'short1', says: 'Password must be 8–64 characters, with at least one letter or symbol.' },
        // Only digits is a PIN, not a password.
        { secret: '12345678', says: 'Password must be 8–64 characters, with at least one letter or symbol.' },
      ];
      for (const c of cases) {
        await page.getByLabel('Choose a password').fill(c.secret);
        await page.getByLabel('Confirm password').fill(c.secret);
        await page.getByRole('button', { name: 'Create secure vault' }).click();
        await expect(lockError(page)).toHaveText(c.says);
      }
      await page.getByLabel('Choose a password').fill('ghee and rice 9');
      await page.getByLabel('Confirm password').fill('ghee and rice 9');
      await page.getByRole('button', { name: 'Create secure vault' }).click();
      await finishWizard(page, { bizName: 'Gupta General Store' });
      await expect(headerBusiness(page)).toHaveText('Gupta General Store');
      expect((await coreCallAt(run, 'addIngredient', { name: 'Toor dal' })).ok).toBe(true);
    } finally {
      await run.stop();
    }

    run = await startBrisko({ dataDir: dir });
    try {
      await open(page, run);
      // The same device: the lock screen, in password mode, not the set-up.
      await expect(page.getByRole('heading', { level: 1 })).toHaveText('Welcome back');
      await expect(page.getByLabel('Owner password')).toBeVisible();
      await expect(page.getByTestId('pin-key-1')).toHaveCount(0);
      await page.getByLabel('Owner password').fill('ghee and rice 8');
      await unlockButton(page).click();
      await expect(lockError(page)).toHaveText('Wrong PIN. Try again.');
      await page.getByLabel('Owner password').fill('ghee and rice 9');
      await page.keyboard.press('Enter');
      await expect(headerBusiness(page)).toHaveText('Gupta General Store');
      expect(await ingredients(run)).toMatchObject([{ name: 'Toor dal' }]);
    } finally {
      await run.stop();
    }
  } finally {
    removeDataDir(dir);
  }
});

test('two businesses: the picker adds and opens them, and the lock screen opens the one chosen there', async ({ page }) => {
  await setUp(own, '123456', 'Alpha Stores');
  await open(page, own);
  await expect(headerBusiness(page)).toHaveText('Alpha Stores');
  expect((await coreCallAt(own, 'addIngredient', { name: 'Alpha sugar' })).ok).toBe(true);

  // The header's business button opens the picker; a second business is added there.
  await headerBusiness(page).click();
  await expect(page.getByRole('heading', { level: 1 })).toHaveText('Choose a business');
  await expect(page.getByTestId('business-item')).toHaveText(['Alpha StoresOpen now']);
  await page.getByRole('button', { name: 'Back' }).click();
  await expect(headerBusiness(page)).toHaveText('Alpha Stores');
  await headerBusiness(page).click();
  await page.getByRole('button', { name: 'Add business' }).click();
  await finishWizard(page, { bizName: 'Beta Wholesale' });
  await expect(headerBusiness(page)).toHaveText('Beta Wholesale');
  // The new business starts empty.
  expect(await ingredients(own)).toEqual([]);

  // Locked: the chooser names the business the PIN will open, and changes it.
  await page.getByRole('button', { name: 'Lock now' }).click();
  await expect(page.getByRole('heading', { level: 1 })).toHaveText('Welcome back');
  await expect(page.getByTestId('lock-biz-name')).toHaveText('Beta Wholesale');
  await page.getByRole('button', { name: /Switch Business/ }).click();
  const list = page.getByRole('group', { name: 'Select business to unlock' });
  await expect(list.getByRole('button')).toHaveText(['Beta Wholesale', 'Alpha Stores']);
  // From the keyboard: the list opens on the chosen business, Esc closes it again.
  await expect(list.getByRole('button', { name: 'Beta Wholesale' })).toBeFocused();
  await page.keyboard.press('Escape');
  await expect(list).toHaveCount(0);
  await expect(page.getByRole('button', { name: /Switch Business/ })).toBeFocused();
  await page.keyboard.press('Enter');
  await list.getByRole('button', { name: 'Alpha Stores' }).click();
  await expect(page.getByTestId('lock-biz-name')).toHaveText('Alpha Stores');
  expect((await state(own, 'activeBizId')).activeBizId).toBe(
    ((await state(own, 'businesses')).businesses as { id: string; name: string }[]).find((b) => b.name === 'Alpha Stores')?.id,
  );

  // A wrong PIN, typed or tapped on the pad, leaves the focus in the PIN field for the next try.
  const pinField = page.getByLabel('Owner PIN');
  await pinField.fill('999999');
  await pinField.press('Enter');
  await expect(lockError(page)).toHaveText('Wrong PIN. Try again.');
  await expect(pinField).toBeFocused();
  await padType(page, '9999');
  await unlockButton(page).click();
  await expect(lockError(page)).toHaveText('Wrong PIN. Try again.');
  await expect(pinField).toBeFocused();

  // The right PIN opens the business chosen here, without asking again.
  await page.keyboard.type('123456');
  await page.keyboard.press('Enter');
  await expect(headerBusiness(page)).toHaveText('Alpha Stores');
  await expect(page.getByRole('heading', { name: 'Choose a business' })).toHaveCount(0);
  expect(await ingredients(own)).toMatchObject([{ name: 'Alpha sugar' }]);

  // And over to the other one from the header.
  await headerBusiness(page).click();
  await page.getByTestId('business-item').filter({ hasText: 'Beta Wholesale' }).click();
  await expect(headerBusiness(page)).toHaveText('Beta Wholesale');
  expect(await ingredients(own)).toEqual([]);
});

async function fillCard(card: Locator, labels: readonly string[], values: readonly string[]): Promise<void> {
  for (let i = 0; i < labels.length; i++) await card.getByLabel(labels[i]!, { exact: true }).fill(values[i]!);
}

test('the Owner PIN card refuses what it must, and after a change only the new PIN opens the vault', async ({ page }) => {
  await setUp(own, '123456', 'Mehta Kirana');
  await open(page, own, '/settings/security');
  await expect(page.getByRole('heading', { level: 1 })).toHaveText('Security');
  const card = page.getByTestId('owner-pin-card');
  await expect(card.getByRole('heading', { name: 'Owner PIN' })).toBeVisible();
  const labels = ['Current PIN', 'New PIN', 'Confirm new PIN'] as const;
  const cases: { values: [string, string, string]; says: string }[] = [
    { values: ['', '654321', '654321'], says: 'Enter your current PIN.' },
    { values: ['123456', '1234', '1234'], says: 'Enter the same 6–12 digit PIN twice.' },
    { values: ['123456', '654321', '654320'], says: 'Enter the same 6–12 digit PIN twice.' },
    { values: ['111111', '654321', '654321'], says: 'Current PIN is incorrect.' },
    { values: ['123456', '123456', '123456'], says: 'New PIN must be different from current PIN.' },
  ];
  for (const c of cases) {
    await fillCard(card, labels, c.values);
    await card.getByRole('button', { name: 'Change PIN' }).click();
    await expect(card.getByTestId('card-message'), JSON.stringify(c)).toHaveText(c.says);
  }
  expect((await coreCallAt(own, 'verifyOwnerPin', '123456')).result).toBe(true);

  await fillCard(card, labels, ['123456', '654321', '654321']);
  await card.getByRole('button', { name: 'Change PIN' }).click();
  await expect(card.getByTestId('card-message')).toHaveText('Owner PIN changed. Use the new PIN next unlock.');
  for (const l of labels) await expect(card.getByLabel(l, { exact: true })).toHaveValue('');

  await page.getByRole('button', { name: 'Lock now' }).click();
  await unlockWith(page, '123456');
  await expect(lockError(page)).toHaveText('Wrong PIN. Try again.');
  await unlockWith(page, '654321');
  await expect(headerBusiness(page)).toHaveText('Mehta Kirana');
});

test('the Change App PIN card checks in order, and can move the owner to a password', async ({ page }) => {
  await setUp(own, '123456', 'Patel Brothers');
  await open(page, own, '/settings/security');
  const card = page.getByTestId('app-pin-card');
  await expect(card.getByRole('heading', { name: 'Change App PIN' })).toBeVisible();
  const pinLabels = ['Current PIN', 'New PIN', 'Confirm new PIN'] as const;
  const cases: { values: [string, string, string]; says: string }[] = [
    { values: ['', '', ''], says: 'Please enter your current PIN.' },
    { values: ['123456', '12345', '54321'], says: 'PIN must be 6–12 digits.' },
    { values: ['123456', '654321', '654329'], says: 'New PIN and confirmation do not match.' },
    { values: ['123456', '123456', '123456'], says: 'New PIN must be different from your current PIN.' },
    { values: ['999999', '654321', '654321'], says: 'Current PIN is incorrect.' },
  ];
  for (const c of cases) {
    await fillCard(card, pinLabels, c.values);
    await card.getByRole('button', { name: 'Update PIN' }).click();
    await expect(card.getByTestId('card-message'), JSON.stringify(c)).toHaveText(c.says);
  }

  await card.getByRole('button', { name: 'Password', exact: true }).click();
  const passLabels = ['Current PIN', 'New password', 'Confirm new password'] as const;
  for (const weak of ['chai12', '12345678']) {
    await fillCard(card, passLabels, ['123456', weak, weak]);
    await card.getByRole('button', { name: 'Update PIN' }).click();
    await expect(card.getByTestId('card-message')).toHaveText('Password must be 8–64 characters, with at least one letter or symbol.');
  }
  await fillCard(card, passLabels, ['123456', 'tea-stall-42', 'tea-stall-42']);
  await card.getByRole('button', { name: 'Update PIN' }).click();
  await expect(card.getByTestId('card-message')).toHaveText('Owner PIN updated and re-encrypted successfully.');
  // The current secret is now a password, so the cards ask for it as one.
  await expect(page.getByTestId('owner-pin-card').getByLabel('Current password')).toBeVisible();

  await page.getByRole('button', { name: 'Lock now' }).click();
  await expect(page.getByLabel('Owner password')).toBeVisible();
  await page.getByLabel('Owner password').fill('123456');
  await unlockButton(page).click();
  await expect(lockError(page)).toHaveText('Wrong PIN. Try again.');
  await page.getByLabel('Owner password').fill('tea-stall-42');
  await unlockButton(page).click();
  await expect(headerBusiness(page)).toHaveText('Patel Brothers');
});

test('a large business saves without a false alarm; when the device cannot store it, a banner says so and leads to Settings', async ({ page }) => {
  await withOwnSmallShop(page, async (mine, holdDatabase) => {
    // Three large pictures, each within a picture's limit: a business of
    // several megabytes is saved like any other and says nothing of a full device.
    const picture = `data:image/png;base64,${'A'.repeat(1_400_000)}`;
    const big = await coreCallAt(mine, 'createBusiness', { name: 'Huge Ledger', logo: picture, signatureImage: picture, qrImage: picture }, false);
    expect(big.ok, big.error).toBe(true);
    expect((await coreCallAt(mine, 'flushSave')).result).toBe(true);
    expect((await state(mine, 'storageFull')).storageFull).toBe(false);
    await expect(page.getByTestId('storage-full')).toHaveCount(0);
    // A save the storage refuses brings the banner, and it leads to Settings.
    await holdDatabase();
    expect((await coreCallAt(mine, 'addIngredient', { name: 'Haldi' })).ok).toBe(true);
    expect((await coreCallAt(mine, 'flushSave')).result).toBe(false);
    const banner = page.getByTestId('storage-full');
    await expect(banner).toContainText('Your latest changes are NOT saved yet');
    await banner.getByRole('button', { name: 'Settings' }).click();
    await expect(page).toHaveURL(`${mine.origin}/settings`);
    await expect(page.getByRole('heading', { level: 1 })).toHaveText('Settings');
    await expect(page.getByTestId('storage-full')).toBeVisible();
  });
});

// A program of its own on a fresh folder with "Small Shop" open in the page.
// `holdDatabase` takes the database's write lock from outside and answers
// the function that lets it go; a lock still held is let go at the end.
async function withOwnSmallShop(
  page: Page,
  body: (mine: Running, holdDatabase: () => Promise<() => Promise<void>>) => Promise<void>,
): Promise<void> {
  const dir = newDataDir();
  const mine = await startBrisko({ dataDir: dir });
  let release: (() => Promise<void>) | null = null;
  try {
    await setUp(mine, '123456', 'Small Shop');
    await open(page, mine);
    await expect(headerBusiness(page)).toHaveText('Small Shop');
    await body(mine, async () => {
      const held = await lockDatabase(join(dir, 'brisko.db'));
      release = held;
      return async () => {
        release = null;
        await held();
      };
    });
  } finally {
    if (release) await (release as () => Promise<void>)();
    await mine.stop();
    removeDataDir(dir);
  }
}

// Runs one statement on the program's database from outside, as damage would.
function sqlite(db: string, statement: string): void {
  const r = spawnSync('sqlite3', ['-cmd', '.timeout 5000', db, statement], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`sqlite3 failed: ${r.stderr}`);
}

// Takes the database's write lock from outside and keeps it until the
// returned function is called: the program's writes fail as on a disk that
// refuses them.
async function lockDatabase(db: string): Promise<() => Promise<void>> {
  const child = spawn('sqlite3', [db], { stdio: ['pipe', 'pipe', 'inherit'] });
  const ended = new Promise<void>((ok) => child.once('exit', () => ok()));
  await new Promise<void>((ok, fail) => {
    child.stdout.on('data', (d: Buffer) => {
      if (d.toString().includes('held')) ok();
    });
    child.once('exit', () => fail(new Error('sqlite3 ended before it held the database')));
    child.stdin.write(".timeout 5000\nBEGIN IMMEDIATE;\nSELECT 'held';\n");
  });
  return async () => {
    child.stdin.end('ROLLBACK;\n.quit\n');
    await ended;
  };
}

test('a business whose stored data is damaged says so at the lock screen, not wrong PIN', async ({ page }) => {
  const dir = newDataDir();
  const mine = await startBrisko({ dataDir: dir });
  try {
    await setUp(mine, '123456', 'Patel Brothers');
    expect((await coreCallAt(mine, 'lock')).ok).toBe(true);
    // The record in its row (a save keeps it in parts: those go).
    sqlite(join(dir, 'brisko.db'), `UPDATE vault SET value = '{"v":2}', parts = 0; DELETE FROM vault_parts`);
    await open(page, mine);
    await unlockWith(page, '654321');
    await expect(lockError(page)).toHaveText('Wrong PIN. Try again.');
    await unlockWith(page, '123456');
    await expect(lockError(page)).toHaveText(
      'Your PIN is right, but the stored data of Patel Brothers is damaged, so it cannot be opened.',
    );
    await expect(page.getByRole('heading', { level: 1 })).toHaveText('Welcome back');
  } finally {
    await mine.stop();
    removeDataDir(dir);
  }
});

test('while saves fail the banner says why, and locking keeps the changes unless the owner lets them go', async ({ page }) => {
  await withOwnSmallShop(page, async (mine, holdDatabase) => {
    const release = await holdDatabase();
    expect((await coreCallAt(mine, 'addIngredient', { name: 'Haldi' })).ok).toBe(true);
    expect((await coreCallAt(mine, 'flushSave')).result).toBe(false);
    const banner = page.getByTestId('storage-full');
    await expect(banner).toContainText('Your latest changes are NOT saved yet');
    await expect(banner.getByTestId('save-failure')).toHaveText('Your latest changes are not saved: database is locked.');

    await page.getByTestId('lock-now').click();
    const refused = page.getByTestId('lock-refused');
    await expect(refused).toContainText('Your latest changes could not be saved (database is locked).', { timeout: 20_000 });
    await refused.getByRole('button', { name: 'Cancel' }).click();
    await expect(headerBusiness(page)).toHaveText('Small Shop');

    // "Log out" refuses the same way, and only then offers to lose the changes.
    await open(page, mine, '/more');
    await page.getByTestId('logout').click();
    const ask = page.getByTestId('logout-confirm');
    await expect(ask.getByRole('button', { name: 'Log out and lose the changes' })).toHaveCount(0);
    await ask.getByRole('button', { name: 'Log out', exact: true }).click();
    await expect(ask.getByRole('alert')).toContainText('Your latest changes could not be saved (database is locked).', {
      timeout: 20_000,
    });
    await ask.getByRole('button', { name: 'Log out and lose the changes' }).click();
    await expect(page.getByRole('heading', { level: 1 })).toHaveText('Welcome back');
    await release();
    await unlockWith(page, '123456');
    await expect(headerBusiness(page)).toHaveText('Small Shop');
    await expect(page.getByTestId('storage-full')).toHaveCount(0);
  });
});

test('hiding or leaving the page asks the core to save at once', async ({ page }) => {
  await setUp(own, '123456', 'Quick Save Co');
  await open(page, own);
  await expect(headerBusiness(page)).toHaveText('Quick Save Co');
  const cases: { how: string; fire: () => Promise<void> }[] = [
    {
      how: 'hidden',
      fire: () =>
        page.evaluate(() => {
          Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
          document.dispatchEvent(new Event('visibilitychange'));
        }),
    },
    {
      how: 'pagehide',
      fire: () =>
        page.evaluate(() => {
          window.dispatchEvent(new Event('pagehide'));
        }),
    },
  ];
  for (const c of cases) {
    const asked = page.waitForRequest((r) => r.url().endsWith('/api/call') && (r.postData() ?? '').includes('"op":"flushSave"'));
    await c.fire();
    const request = await asked;
    expect(JSON.parse(request.postData() ?? '{}'), c.how).toEqual({ op: 'flushSave', args: [] });
  }
});

test('the core answers the secret rules the screens ask about', async () => {
  const pinMsg = 'PIN must be 6–12 digits.';
  const passMsg = 'Password must be 8–64 characters, with at least one letter or symbol.';
  const newSecrets: { secret: string; password: boolean; says: string | null }[] = [
    { secret: '123456', password: false, says: null },
    { secret: '123456789012', password: false, says: null },
    { secret: '12345', password: false, says: pinMsg },
    { secret: '1234567890123', password: false, says: pinMsg },
    { secret: '12345a', password: false, says: pinMsg },
    { secret: 'chai-time', password: true, says: null },
    { secret: 'x'.repeat(64), password: true, says: null },
    { secret: 'x'.repeat(65), password: true, says: passMsg },
    { secret: 'chai12', password: true, says: passMsg },
    { secret: '12345678', password: true, says: passMsg },
  ];
  for (const c of newSecrets) {
    const answer = await coreCallAt(own, 'checkOwnerSecret', c.secret, c.password);
    expect(answer, JSON.stringify(c)).toEqual({ ok: true, result: c.says });
  }
  // An attempt to open may be an older 4- or 5-digit PIN, or any password of 8 to 64 characters.
  const attempts: { secret: string; tried: boolean }[] = [
    { secret: '1234', tried: true },
    { secret: '123', tried: false },
    // Thirteen digits are no PIN, but are eight to 64 characters.
    { secret: '1234567890123', tried: true },
    { secret: 'abcd', tried: false },
    { secret: 'abcdefgh', tried: true },
    { secret: 'x'.repeat(64), tried: true },
    { secret: 'x'.repeat(65), tried: false },
  ];
  for (const c of attempts) {
    expect((await coreCallAt(own, 'checkOpenSecret', c.secret)).result, c.secret).toBe(c.tried);
  }
});
