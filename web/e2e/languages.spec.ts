// The screens in हिन्दी, বাংলা and मराठी against the real program: the
// inventory (list, an item's details with its history and godowns, the
// godowns with a refusal from the core, an adjustment), the activity log with
// an entry opened, every settings page and the lock screen with a wrong PIN
// show no English word beyond names the user typed and the codes and
// abbreviations resources/texts/GLOSSARY.md keeps.
import { expect, test, type Page } from '@playwright/test';

import { coreResultAt, openAppAt, openVault, screenPicture, settled, TEST_BUSINESS } from './app';
import { startBrisko, type Running } from './harness';

let own: Running;

// What the user typed: the business, the items, the godown, a note.
const TYPED = [TEST_BUSINESS, 'Parle-G Biscuit', 'Amul Ghee', 'Loose Sugar', 'Side room', 'side room', 'Diwali rush', 'Snacks'];

// The glossary's kept abbreviations and names, the program's name and its
// mark, and "English" as the language picker names English.
const KEPT =
  'GST GSTIN CGST SGST IGST HSN SAC SKU MRP PIN UPI QR IFSC ID CSV EMI SIP HR AI UTC AES PNG JPEG WebP PDF SMS CA ' +
  'Ctrl Alt Shift Enter Esc Tab Delete Brisko B Google Gmail GPay PhonePe Paytm WhatsApp Excel English';

// The typed names' words, and their initials as the item list draws them.
const typedWords = TYPED.flatMap((name) => [
  ...name.split(/[^A-Za-z]+/),
  name
    .split(/\s+/)
    .slice(0, 2)
    .map((w) => w[0]!.toUpperCase())
    .join(''),
]);
const ALLOWED = new Set([...KEPT.split(' '), ...typedWords].filter(Boolean));

// Codes are no words: anything with a figure in it (a SKU, a GSTIN, an id, a
// time stamp, F2), a key combination (Ctrl+K), an e-mail or web address given
// as an example, an action's dotted name, a record's id (p_…).
const CODE = /\d|^(Ctrl|Alt|Shift)\+\S+$|@|^[a-z]+\.[a-z._]+$|^[a-z]+_[a-z0-9_]+$/;

const core = <T = unknown>(op: string, ...args: unknown[]) => coreResultAt<T>(own, op, ...args);

test.beforeAll(async () => {
  own = await startBrisko();
  await openVault(own);
  // Some of everything the screens draw: items in three units, a godown with
  // stock moved into it, a batch, movements with a note, a wasted lot.
  const gd = await core<string>('saveGodown', 'Side room');
  const biscuit = await core<string>('addProduct', { kind: 'product', name: 'Parle-G Biscuit', sku: 'PG-10', price: 10, cost: 8, stock: 120, lowAt: 20, category: 'Snacks', pack: { unit: 'box', size: 24 } });
  const ghee = await core<string>('addProduct', { kind: 'product', name: 'Amul Ghee', sku: '', price: 650, cost: 560, stock: 3, lowAt: 5, unit: 'l', unitPrecision: 3, batchTrack: true });
  await core<string>('addProduct', { kind: 'product', name: 'Loose Sugar', sku: '', price: 44, cost: 40, stock: 0, lowAt: 10, unit: 'kg', unitPrecision: 3, loose: true });
  await core('transferStock', biscuit, '', gd, 30);
  await core('adjustStock', biscuit, -4, 'wastage', 'Diwali rush');
  await core('adjustStock', ghee, 2, 'purchase');
  await core('tagBatch', ghee, 'B7', '2031-03', 2);
});

test.afterAll(async () => {
  await own?.stop();
});

// The Latin words on the page that are neither kept nor typed, with where
// they stand: the visible text, and the labels, titles and placeholders of
// visible elements (a screen reader reads those too).
async function englishOn(page: Page): Promise<string[]> {
  await settled(page);
  const texts = await page.evaluate(() => {
    const out = [document.body.innerText];
    for (const el of Array.from(document.querySelectorAll<HTMLElement>('[title], [aria-label], [placeholder], [alt]'))) {
      if (!el.checkVisibility()) continue;
      for (const a of ['title', 'aria-label', 'placeholder', 'alt']) {
        const v = el.getAttribute(a);
        if (v) out.push(v);
      }
    }
    return out;
  });
  const found = new Set<string>();
  for (const text of texts)
    for (const line of text.split('\n'))
      for (const token of line.split(/\s+/)) {
        if (CODE.test(token.replace(/[।.,:;()"“”]+$/u, ''))) continue;
        for (const word of token.match(/[A-Za-z]+/g) ?? []) if (!ALLOWED.has(word)) found.add(`${word} (in "${line.trim().slice(0, 80)}")`);
      }
  return [...found];
}

async function noEnglish(page: Page, where: string): Promise<void> {
  // Soft, so one run lists the English of every screen.
  expect.soft(await englishOn(page), `English on ${where}`).toEqual([]);
}

for (const lang of ['hi', 'bn', 'mr'] as const) {
  test(`in ${lang} the inventory, activity log, settings and lock screens speak only ${lang}`, async ({ page }, info) => {
    await core('setLang', lang);
    const texts = await core<Record<string, string>>('texts', lang);

    await openAppAt(page, own, '/inventory');
    await expect(page.getByTestId('iv-row')).toHaveCount(3);
    await noEnglish(page, 'the inventory');
    await screenPicture(page, info, `inventory-${lang}.png`);

    await page.getByTestId('iv-row-open').filter({ hasText: 'Parle-G Biscuit' }).click();
    await expect(page.getByTestId('dt-history')).toBeVisible();
    await noEnglish(page, "an item's details");
    await page.getByTestId('dt-adjust').click();
    await noEnglish(page, 'the adjustment');
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');

    // A refusal from the core, shown in the language: the godown name is taken.
    await page.getByTestId('iv-godowns').click();
    await page.getByTestId('gd-name').fill('side room');
    await page.getByTestId('gd-add').click();
    await expect(page.getByTestId('gd-error')).toHaveText(texts.inv_gd_taken!.replace('{name}', 'side room'));
    await noEnglish(page, 'the godowns');
    await page.keyboard.press('Escape');

    await page.goto(`${own.origin}/audit`);
    await expect(page.getByTestId('aud-entry').first()).toBeVisible();
    await page.getByTestId('aud-entry').first().locator('.aud-entry-head').click();
    await noEnglish(page, 'the activity log');
    await screenPicture(page, info, `audit-${lang}.png`);

    for (const path of ['/settings', '/settings/business', '/settings/security', '/settings/appearance', '/settings/shortcuts']) {
      await page.goto(`${own.origin}${path}`);
      await expect(page.locator('main h1').first()).toBeVisible();
      await noEnglish(page, path);
    }

    await core('lock');
    await page.goto(`${own.origin}/`);
    await page.locator('input[type="password"]').first().fill('999999');
    await page.locator('input[type="password"]').first().press('Enter');
    await expect(page.getByTestId('lock-error')).toBeVisible();
    await noEnglish(page, 'the lock screen');
    await openVault(own);
  });
}
