// The shop calculator in the browser, against the real core: every figure on
// the screen is the core's answer to what was typed.
import { expect, test, type Page } from '@playwright/test';

import { openApp } from './app';

const pad = (page: Page) => page.getByTestId('pad-display');
const fig = (page: Page, id: string) => page.getByTestId(`fig-${id}`);
const tapeRows = (page: Page) => page.getByTestId('tape-row');
const key = (page: Page, k: string) => page.getByTestId(k === '.' ? 'key-dot' : `key-${k}`);

async function clickKeys(page: Page, keys: readonly string[]): Promise<void> {
  for (const k of keys) await key(page, k).click();
}

test.beforeEach(async ({ page }) => {
  await openApp(page, '/calculator');
  await expect(page.getByRole('heading', { name: 'Shop Calculator' })).toBeVisible();
});

test('1,200 plus 3 x 250 with 18% GST on top comes to ₹2,301, and ₹2,500 cash gives back ₹199', async ({ page }) => {
  // Start values of the panel: 18 %, on top, same state, flat discount.
  await expect(page.getByRole('button', { name: '18%', exact: true })).toHaveAttribute('aria-pressed', 'true');
  await expect(page.getByRole('button', { name: 'Add GST on top' })).toHaveAttribute('aria-pressed', 'true');
  await expect(page.getByRole('button', { name: 'Same state (CGST+SGST)' })).toHaveAttribute('aria-pressed', 'true');
  await expect(page.getByTestId('tape-empty')).toHaveText('No lines yet. Type an amount and press Add.');
  await expect(page.getByRole('button', { name: 'Cash given' })).toBeDisabled();

  await page.keyboard.type('1200');
  await expect(pad(page)).toHaveText('1,200');
  await key(page, 'add').click();
  await expect(pad(page)).toHaveText('0');
  await expect(tapeRows(page)).toHaveCount(1);

  await page.getByRole('button', { name: 'Qty x Rate' }).click();
  await expect(key(page, 'add')).toHaveText('Qty');
  await expect(page.getByTestId('pad-label')).toHaveText('Quantity');
  await clickKeys(page, ['3', 'add']);
  await expect(page.getByTestId('pad-label')).toHaveText('Rate each');
  await expect(key(page, 'add')).toHaveText('Add');
  await clickKeys(page, ['2', '5', '0']);
  await expect(page.getByTestId('pad-sub')).toHaveText('3 x ₹250 = ₹750');
  await key(page, 'add').click();
  await expect(tapeRows(page)).toHaveCount(2);
  await expect(tapeRows(page).first()).toContainText('3 x ₹250');
  await expect(tapeRows(page).first()).toContainText('₹750');
  await expect(page.getByTestId('pad-sub')).toHaveText('3 x ₹250 = ₹750');

  await expect(fig(page, 'subtotal')).toHaveText('₹1,950');
  await expect(fig(page, 'taxable')).toHaveText('₹1,950');
  await expect(fig(page, 'gst')).toHaveText('₹351');
  await expect(fig(page, 'cgst')).toHaveText('₹175.50');
  await expect(fig(page, 'sgst')).toHaveText('₹175.50');
  await expect(fig(page, 'igst')).toHaveCount(0);
  await expect(fig(page, 'total')).toHaveText('₹2,301');
  await expect(page.getByText('Customer pays')).toBeVisible();

  await page.getByRole('button', { name: 'Cash given' }).click();
  await expect(page.getByTestId('pad-label')).toHaveText('Cash received');
  await expect(page.getByTestId('pad-sub')).toHaveText('Bill total ₹2,301');
  await expect(key(page, 'add')).toHaveText('Done');
  await expect(key(page, 'action')).toHaveText('New');
  await page.keyboard.type('2500');
  await expect(page.getByTestId('cash-band')).toContainText('Return this');
  await expect(page.getByTestId('cash-band-amount')).toHaveText('₹199');

  // Short of the total: what is still owed, as a positive amount.
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Backspace');
  await expect(page.getByTestId('cash-band')).toContainText('Still to pay');
  await expect(page.getByTestId('cash-band-amount')).toHaveText('₹2,276');
  await key(page, '00').click();
  await expect(page.getByTestId('cash-band-amount')).toHaveText('₹199');

  // "Done" goes back to entering lines and keeps everything.
  await key(page, 'add').click();
  await expect(page.getByTestId('pad-label')).toHaveText('Quantity');
  await expect(tapeRows(page)).toHaveCount(2);
  await page.getByRole('button', { name: 'Change due' }).click();
  await expect(pad(page)).toHaveText('2,500');

  // = is the action key: "New" clears the tape, the cash and the pad.
  await page.keyboard.press('=');
  await expect(page.getByTestId('tape-empty')).toBeVisible();
  await expect(pad(page)).toHaveText('0');
  await expect(key(page, 'action')).toHaveText('Copy');
  await expect(fig(page, 'total')).toHaveText('₹0');
  await expect(page.getByTestId('cash-band')).toHaveCount(0);
});

test('GST already inside at 5% on 105 is ₹100 taxable with ₹2.50 each way; a 150% discount on 200 leaves nothing to pay', async ({ page }) => {
  await page.getByRole('tab', { name: 'GST & Discount' }).click();
  await expect(key(page, 'add')).toHaveText('Save');
  await page.keyboard.type('105');
  await page.getByRole('button', { name: '5%', exact: true }).click();
  await page.getByRole('button', { name: 'GST already inside' }).click();
  await expect(fig(page, 'subtotal')).toHaveText('₹105');
  await expect(fig(page, 'after-discount')).toHaveText('₹105');
  await expect(fig(page, 'taxable')).toHaveText('₹100');
  await expect(page.getByText('GST at 5%')).toBeVisible();
  await expect(fig(page, 'gst')).toHaveText('₹5');
  await expect(fig(page, 'cgst')).toHaveText('₹2.50');
  await expect(fig(page, 'sgst')).toHaveText('₹2.50');
  await expect(fig(page, 'total')).toHaveText('₹105');

  // Another state: one IGST figure instead of the halves.
  await page.getByRole('button', { name: 'Other state (IGST)' }).click();
  await expect(fig(page, 'igst')).toHaveText('₹5');
  await expect(fig(page, 'cgst')).toHaveCount(0);

  await page.keyboard.press('Escape');
  await page.keyboard.type('200');
  await page.getByRole('button', { name: 'Add GST on top' }).click();
  await page.getByRole('button', { name: 'Percent %' }).click();
  await page.getByTestId('discount-value').fill('150');
  await expect(fig(page, 'discount')).toHaveText('₹200');
  await expect(fig(page, 'taxable')).toHaveText('₹0');
  await expect(fig(page, 'total')).toHaveText('₹0');

  // A flat discount is taken before GST: 200 - 50 = 150, plus 5 %.
  await page.getByRole('button', { name: 'Flat amount' }).click();
  await page.getByTestId('discount-value').fill('50');
  await expect(fig(page, 'discount')).toHaveText('₹50');
  await expect(fig(page, 'igst')).toHaveText('₹7.50');
  await expect(fig(page, 'total')).toHaveText('₹157.50');
});

test('"Any other slab" takes digits and a point and replaces the slab until a slab is chosen again', async ({ page }) => {
  await page.keyboard.type('1000');
  await key(page, 'add').click();
  await page.keyboard.type('5');
  const other = page.getByTestId('gst-other-slab');
  await other.fill('7.5x.5');
  await expect(other).toHaveValue('7.55');
  await other.fill('7.5');
  await expect(page.getByText('GST at 7.5%')).toBeVisible();
  await expect(fig(page, 'gst')).toHaveText('₹75');
  await expect(page.getByTestId('gst-slabs').locator('[aria-pressed="true"]')).toHaveCount(0);
  // Digits typed into the field stay in the field, not on the pad.
  await expect(pad(page)).toHaveText('5');
  await page.getByRole('button', { name: '28%', exact: true }).click();
  await expect(other).toHaveValue('');
  await expect(fig(page, 'gst')).toHaveText('₹280');
});

test('the pad follows its entry rules', async ({ page }) => {
  const cases: { keys: string[]; shows: string }[] = [
    { keys: ['.'], shows: '0.' },
    { keys: ['.', '5', '.', '5'], shows: '0.55' },
    { keys: ['00'], shows: '00' },
    { keys: ['0', '00'], shows: '00' },
    { keys: ['7', '00'], shows: '700' },
    // "00" is refused at 10 characters, any other digit at 11.
    { keys: [...'1234567890', '00'], shows: '1,23,45,67,890' },
    { keys: [...'123456789', '00'], shows: '12,34,56,78,900' },
    { keys: [...'123456789012'], shows: '12,34,56,78,901' },
    { keys: [...'1234567', '.', '2', '5'], shows: '12,34,567.25' },
    { keys: ['1', '2', 'back'], shows: '1' },
    { keys: ['5', '6', 'clear'], shows: '0' },
    { keys: ['back'], shows: '0' },
  ];
  for (const c of cases) {
    await key(page, 'clear').click();
    await clickKeys(page, c.keys);
    await expect(pad(page), c.keys.join(' ')).toHaveText(c.shows);
  }
});

test('the physical keyboard drives the pad unless a field has the focus or Ctrl, Alt or Meta is held', async ({ page }) => {
  const cases: { press: string[]; shows: string }[] = [
    { press: ['1', '2', ',', '5'], shows: '12.5' },
    { press: ['4', '.', '.', '5'], shows: '4.5' },
    { press: ['1', '2', 'Backspace'], shows: '1' },
    { press: ['9', '9', 'Escape'], shows: '0' },
    { press: ['9', '9', 'Delete'], shows: '0' },
    // Alt+1 … Alt+9 open the sidebar's apps, so Alt+0 stands for a held Alt here.
    { press: ['3', 'Control+4', 'Alt+0', 'Meta+6'], shows: '3' },
  ];
  for (const c of cases) {
    await key(page, 'clear').click();
    for (const k of c.press) await page.keyboard.press(k);
    await expect(pad(page), c.press.join(' ')).toHaveText(c.shows);
  }
  await page.getByTestId('discount-value').focus();
  await page.keyboard.type('40');
  await expect(page.getByTestId('discount-value')).toHaveValue('40');
  await expect(pad(page)).toHaveText('3');
});

test('Enter on a button reached with Tab presses that button; after a mouse press Enter is the add key again', async ({ page }) => {
  await page.getByRole('button', { name: 'Qty x Rate' }).focus();
  await page.keyboard.press('Enter');
  await expect(key(page, 'add')).toHaveText('Qty');
  await page.getByRole('button', { name: 'Amount', exact: true }).focus();
  await page.keyboard.press('Space');
  await expect(key(page, 'add')).toHaveText('Add');

  // A mouse press does not move the focus to a button, so Enter stays the add key.
  await page.getByRole('heading', { name: 'Shop Calculator' }).click();
  await page.getByRole('button', { name: 'Qty x Rate' }).click();
  await page.keyboard.type('2');
  await page.keyboard.press('Enter');
  await expect(page.getByTestId('pad-label')).toHaveText('Rate each');
  await page.keyboard.type('49.5');
  await page.keyboard.press('Enter');
  await expect(tapeRows(page)).toHaveCount(1);
  await expect(key(page, 'add')).toHaveText('Qty');
});

test('without looking: Enter and + put each line on the tape, = copies the bill total', async ({ page }) => {
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
  const lines: readonly [typed: string, key: string][] = [
    ['1200', 'Enter'],
    ['250', '+'],
    ['49.5', 'NumpadAdd'],
    ['0.5', 'NumpadEnter'],
  ];
  for (const [typed, press] of lines) {
    await page.keyboard.type(typed);
    await page.keyboard.press(press);
    await expect(pad(page)).toHaveText('0');
  }
  await expect(tapeRows(page)).toHaveCount(lines.length);
  await expect(fig(page, 'subtotal')).toHaveText('₹1,500');
  // An empty pad adds nothing.
  await page.keyboard.press('Enter');
  await expect(tapeRows(page)).toHaveCount(lines.length);

  await page.keyboard.press('=');
  await expect(page.getByTestId('toast')).toHaveText('Bill total copied — ₹1,770');
  // The pad says which keys do what.
  await expect(page.getByTestId('keys-hint')).toHaveText('Keyboard: Enter or + for “Add”, = for “Copy”.');
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe('1770');

  // On the GST tab Enter saves the amount to the tape.
  await page.getByRole('tab', { name: 'GST & Discount' }).click();
  await page.getByRole('heading', { name: 'Shop Calculator' }).click();
  await page.keyboard.type('100');
  await page.keyboard.press('Enter');
  await expect(pad(page)).toHaveText('0');
  await page.getByRole('tab', { name: 'Tape' }).click();
  await expect(tapeRows(page)).toHaveCount(lines.length + 1);
});

test('the tabs row scrolls sideways only, never up and down', async ({ page }) => {
  for (const width of [1280, 420]) {
    await page.setViewportSize({ width, height: 860 });
    const tabs = page.getByRole('tablist', { name: 'Shop Calculator' });
    expect(await tabs.evaluate((e) => e.scrollHeight - e.clientHeight)).toBe(0);
  }
});

test('holding "back" deletes at once and then keeps deleting; a tap deletes one', async ({ page }) => {
  await page.keyboard.type('12345678');
  await key(page, 'back').click();
  await expect(pad(page)).toHaveText('12,34,567');

  const box = await key(page, 'back').boundingBox();
  if (!box) throw new Error('the back key is not on the screen');
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await expect(pad(page)).toHaveText('1,23,456');
  // Held on, it repeats until the pad is empty.
  await expect(pad(page)).toHaveText('0', { timeout: 5000 });
  await page.mouse.up();
  await page.keyboard.type('42');
  await expect(pad(page)).toHaveText('42');
});

test('Qty x Rate refuses a quantity or rate of zero and takes an empty quantity as 1', async ({ page }) => {
  await page.getByRole('button', { name: 'Qty x Rate' }).click();
  await clickKeys(page, ['0', 'add']);
  await expect(page.getByTestId('toast')).toHaveText('The quantity must be more than 0.');
  await expect(page.getByTestId('pad-label')).toHaveText('Quantity');

  await clickKeys(page, ['clear', 'add']);
  await expect(page.getByTestId('pad-label')).toHaveText('Rate each');
  await key(page, 'add').click();
  await expect(page.getByTestId('toast')).toHaveText('The rate must be more than 0.');
  await expect(tapeRows(page)).toHaveCount(0);

  await page.keyboard.type('12.5');
  await expect(page.getByTestId('pad-sub')).toHaveText('1 x ₹12.50 = ₹12.50');
  await key(page, 'add').click();
  await expect(tapeRows(page)).toHaveCount(1);
  await expect(tapeRows(page).first()).toContainText('1 x ₹12.50');

  // 2.5 kg at 41.10 comes to 102.75 (rounded to paise by the core).
  await page.keyboard.type('2.5');
  await key(page, 'add').click();
  await page.keyboard.type('41.1');
  await key(page, 'add').click();
  await expect(tapeRows(page).first()).toContainText('₹102.75');
  await expect(fig(page, 'subtotal')).toHaveText('₹115.25');

  // A plain amount of zero is not added.
  await page.getByRole('button', { name: 'Amount', exact: true }).click();
  await clickKeys(page, ['0', 'add']);
  await expect(tapeRows(page)).toHaveCount(2);
});

test('the tape: newest first, tap to bring a line back, remove, save a GST entry, clear', async ({ page }) => {
  for (const amount of ['100', '250', '40']) {
    await page.keyboard.type(amount);
    await key(page, 'add').click();
  }
  await expect(tapeRows(page)).toHaveCount(3);
  await expect(tapeRows(page).nth(0)).toContainText('₹40');
  await expect(tapeRows(page).nth(2)).toContainText('₹100');
  await expect(fig(page, 'subtotal')).toHaveText('₹390');

  // Tapping a line takes it off the tape and puts it back on the pad.
  await tapeRows(page).nth(1).getByRole('button', { name: 'Bring ₹250 back onto the pad' }).click();
  await expect(pad(page)).toHaveText('250');
  await expect(tapeRows(page)).toHaveCount(2);
  await expect(fig(page, 'subtotal')).toHaveText('₹140');

  await tapeRows(page).nth(0).getByRole('button', { name: 'Remove the line of ₹40' }).click();
  await expect(tapeRows(page)).toHaveCount(1);
  await expect(fig(page, 'subtotal')).toHaveText('₹100');

  // A GST entry is saved from the GST & Discount tab and comes back there.
  await page.getByRole('tab', { name: 'GST & Discount' }).click();
  await page.keyboard.press('Escape');
  await page.keyboard.type('500');
  await page.getByRole('button', { name: 'Save to tape' }).click();
  await expect(pad(page)).toHaveText('0');
  await page.getByRole('tab', { name: 'Tape' }).click();
  await expect(page.getByText('Every amount you have entered on this visit, newest first.', { exact: false })).toBeVisible();
  await expect(tapeRows(page)).toHaveCount(2);
  await expect(tapeRows(page).first()).toContainText('GST entry');
  await expect(tapeRows(page).first()).toContainText('₹500');
  await tapeRows(page).first().getByRole('button', { name: 'Bring ₹500 back onto the pad' }).click();
  await expect(page.getByRole('tab', { name: 'GST & Discount' })).toHaveAttribute('aria-selected', 'true');
  await expect(pad(page)).toHaveText('500');
  await key(page, 'add').click();

  await page.getByRole('tab', { name: 'Tape' }).click();
  await page.getByRole('button', { name: 'Clear tape' }).click();
  await expect(page.getByTestId('tape-empty')).toHaveText('Nothing on the tape yet. Bill an item, or save a GST entry.');
  await expect(page.getByRole('button', { name: 'Clear tape' })).toBeDisabled();
});

test('copying puts the amount rounded to paise on the clipboard and says so', async ({ page }) => {
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
  const clipboard = () => page.evaluate(() => navigator.clipboard.readText());

  await page.keyboard.type('1200');
  await key(page, 'add').click();
  await page.getByRole('button', { name: 'Qty x Rate' }).click();
  await page.keyboard.type('3');
  await key(page, 'add').click();
  await page.keyboard.type('250');
  await key(page, 'add').click();
  await key(page, 'action').click();
  await expect(page.getByTestId('toast')).toHaveText('Bill total copied — ₹2,301');
  expect(await clipboard()).toBe('2301');

  await page.getByRole('button', { name: 'Copy ₹750' }).click();
  await expect(page.getByTestId('toast')).toHaveText('Amount copied — ₹750');
  expect(await clipboard()).toBe('750');

  // A typed amount with more than two decimals is copied as paise.
  await page.getByRole('button', { name: 'Amount', exact: true }).click();
  await page.keyboard.type('10.456');
  await key(page, 'add').click();
  await page.getByRole('button', { name: 'Copy ₹10.46' }).click();
  await expect(page.getByTestId('toast')).toHaveText('Amount copied — ₹10.46');
  expect(await clipboard()).toBe('10.46');

  await page.getByRole('tab', { name: 'GST & Discount' }).click();
  await page.keyboard.type('100');
  await page.getByRole('button', { name: 'Copy total' }).click();
  await expect(page.getByTestId('toast')).toHaveText('Total copied — ₹118');
  expect(await clipboard()).toBe('118');
});

test('a refused copy and a device without a clipboard each get their own message', async ({ browser }) => {
  const cases = [
    {
      setup: () => {
        Object.defineProperty(navigator, 'clipboard', { value: undefined, configurable: true });
      },
      says: 'Copy not supported on this device',
    },
    {
      setup: () => {
        Object.defineProperty(navigator, 'clipboard', {
          value: { writeText: () => Promise.reject(new Error('denied')) },
          configurable: true,
        });
      },
      says: 'Could not copy',
    },
  ];
  for (const c of cases) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.addInitScript(c.setup);
    await openApp(page, '/calculator');
    await page.keyboard.type('50');
    await key(page, 'add').click();
    await key(page, 'action').click();
    await expect(page.getByTestId('toast')).toHaveText(c.says);
    await context.close();
  }
});

test('the small calculators start from their start values and show the core’s results', async ({ page }) => {
  const toggle = page.getByRole('button', { name: 'EMI, SIP, margin, discount and breakeven' });
  await expect(toggle).toHaveAttribute('aria-expanded', 'false');
  await toggle.click();
  const chips = page.getByTestId('small-calc-chips').getByRole('button');
  await expect(chips).toHaveText(['Jewellery', 'EMI', 'SIP', 'Margin', 'Discount', 'Breakeven']);
  await expect(chips.first()).toHaveAttribute('aria-pressed', 'true');

  // Jewellery: 12 g net at 7,200; old-gold rows only once old gold is given.
  const jewel = page.getByTestId('small-calc-jewellery');
  await expect(jewel.getByTestId('in-grossWeight')).toHaveValue('12.5');
  await expect(jewel.getByTestId('out-netWeight')).toHaveText('12.000 g');
  await expect(jewel.getByTestId('out-metalValue')).toHaveText('₹86,400');
  await expect(jewel.getByTestId('out-netPayable')).toHaveCount(0);
  await jewel.getByTestId('in-oldGold').fill('20000');
  await expect(jewel.getByTestId('out-oldGold')).toHaveText('₹20,000');
  await expect(jewel.getByTestId('out-netPayable')).toBeVisible();

  const cases: { chip: string; calc: string; shows: Record<string, string> }[] = [
    { chip: 'EMI', calc: 'emi', shows: { emi: '₹10,379', totalPayable: '₹6,22,751', interest: '₹1,22,751' } },
    { chip: 'Margin', calc: 'margin', shows: { profit: '₹150', margin: '27.3%', markup: '37.5%' } },
    { chip: 'Discount', calc: 'discount', shows: { salePrice: '₹799.20', save: '₹199.80' } },
    { chip: 'SIP', calc: 'sip', shows: { invested: '₹6,00,000' } },
    { chip: 'Breakeven', calc: 'breakeven', shows: { units: '250 units/mo' } },
  ];
  for (const c of cases) {
    await page.getByTestId('small-calc-chips').getByRole('button', { name: c.chip, exact: true }).click();
    const calc = page.getByTestId(`small-calc-${c.calc}`);
    for (const [figure, text] of Object.entries(c.shows)) await expect(calc.getByTestId(`out-${figure}`)).toHaveText(text);
  }

  // Breakeven with a cost at or above the price has no answer; Reset brings the start values back.
  const be = page.getByTestId('small-calc-breakeven');
  await be.getByTestId('in-cost').fill('500');
  await expect(be.getByTestId('out-units')).toHaveText('—');
  await be.getByTestId('in-cost').fill('650');
  await expect(be.getByTestId('out-units')).toHaveText('—');
  await be.getByRole('button', { name: 'Reset' }).click();
  await expect(be.getByTestId('in-cost')).toHaveValue('300');
  await expect(be.getByTestId('out-units')).toHaveText('250 units/mo');

  // Typing in a small calculator never reaches the pad.
  await expect(pad(page)).toHaveText('0');
});
