// Printed documents against the real program: the receipt made into a PDF
// that poppler reads (and that never opens the print dialog), the bundled
// Indian-script fonts served and used by a printed page, and the
// "Receipt & printing" settings reaching the receipt.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { expect, test, type Page } from '@playwright/test';
import { PNG } from 'pngjs';

import { coreCallAt, coreResultAt, picturesInBothLooks, settled } from './app';
import { startBrisko, type Running } from './harness';

let own: Running;
let downloads: string;

test.beforeAll(async () => {
  downloads = mkdtempSync(join(tmpdir(), 'brisko-documents-dl-'));
  own = await startBrisko({ env: { BRISKO_DOWNLOADS_DIR: downloads } });
  await coreCallAt(own, 'checkVault');
  const made = await coreCallAt(own, 'setupPin', '123456', { name: 'Kapoor Traders' });
  expect(made.ok, made.error).toBe(true);
});
test.afterAll(async () => {
  await own.stop();
  rmSync(downloads, { recursive: true, force: true });
});

async function sell(item: string): Promise<string> {
  return coreResultAt<string>(own, 'addSale', {
    date: '2025-06-15',
    time: '11:05',
    customer: 'Ravi',
    lines: [{ name: item, qty: 2, price: 118, cost: 90 }],
    amount: 236,
    cost: 180,
    mode: 'cash',
  });
}

// Every print() of the page and of its frames is counted instead of opening
// the system's dialog.
async function countPrints(page: Page): Promise<void> {
  await page.addInitScript(() => {
    (window as unknown as { printed: number }).printed = 0;
    window.print = () => {
      (window.top as unknown as { printed: number }).printed++;
    };
  });
}

// Keeps every page written into a frame of the page (window.framePages).
async function recordFramePages(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const pages: string[] = [];
    (window as unknown as { framePages: string[] }).framePages = pages;
    const own = Object.getOwnPropertyDescriptor(HTMLIFrameElement.prototype, 'srcdoc')!;
    Object.defineProperty(HTMLIFrameElement.prototype, 'srcdoc', {
      ...own,
      set(this: HTMLIFrameElement, html: string) {
        pages.push(html);
        own.set!.call(this, html);
      },
    });
  });
}

function printed(page: Page): Promise<number> {
  return page.evaluate(() => (window as unknown as { printed: number }).printed);
}

// The receipt as the program's window opens it (files go through the
// program into Downloads).
async function openReceipt(page: Page, saleId: string): Promise<void> {
  await page.goto(`${own.origin}/sales/receipt/${saleId}#token=${own.token}&window=1`);
  await expect(page.getByTestId('receipt-card')).toBeVisible();
  await settled(page);
}

interface DrawnFont {
  familyName: string;
  isCustomFont: boolean;
  glyphCount: number;
}

interface DomNode {
  nodeId: number;
  nodeName: string;
  nodeValue: string;
  attributes?: string[];
  children?: DomNode[];
  contentDocument?: DomNode;
}

function findNode(node: DomNode, found: (n: DomNode) => boolean): DomNode | null {
  if (found(node)) return node;
  for (const child of [...(node.children ?? []), ...(node.contentDocument ? [node.contentDocument] : [])]) {
    const hit = findNode(child, found);
    if (hit) return hit;
  }
  return null;
}

// The fonts Chromium drew the text holding `text` with inside the frame
// `frameId`: what the page really used, not only what it loaded.
async function fontsDrawing(page: Page, frameId: string, text: string): Promise<DrawnFont[]> {
  const cdp = await page.context().newCDPSession(page);
  try {
    await cdp.send('DOM.enable');
    await cdp.send('CSS.enable');
    const { root } = (await cdp.send('DOM.getDocument', { depth: -1, pierce: true })) as { root: DomNode };
    const frame = findNode(root, (n) => n.nodeName === 'IFRAME' && (n.attributes ?? []).join(' ').includes(`id ${frameId}`));
    const inside = frame?.contentDocument && findNode(frame.contentDocument, (n) => n.nodeName === '#text' && n.nodeValue.includes(text));
    if (!inside) throw new Error(`No text "${text}" in the frame ${frameId}.`);
    return (await cdp.send('CSS.getPlatformFontsForNode', { nodeId: inside.nodeId })).fonts;
  } finally {
    await cdp.detach();
  }
}

function pdfPages(path: string): number {
  const info = execFileSync('pdfinfo', [path], { encoding: 'utf8' });
  return Number(/^Pages:\s+(\d+)$/m.exec(info)?.[1]);
}

// The share of dark pixels on the PDF's first page drawn by poppler: a page
// whose picture was lost is all white.
function inkOnFirstPage(path: string): number {
  const png = PNG.sync.read(execFileSync('pdftoppm', ['-png', '-r', '30', '-f', '1', '-l', '1', path]));
  let dark = 0;
  for (let i = 0; i < png.data.length; i += 4) if (png.data[i]! < 128) dark++;
  return dark / (png.width * png.height);
}

test('the receipt shared as a PDF is a one-page file poppler reads, made without opening the print dialog', async ({ page }) => {
  // A name that reads like the page's own print call stays as typed.
  const id = await sell('Toor Dal print() 1 kg');
  await countPrints(page);
  await recordFramePages(page);
  await openReceipt(page, id);
  await page.getByTestId('receipt-share').click();
  const sheet = page.getByTestId('share-sheet');
  await expect(sheet.locator('.share-option strong')).toHaveText(['Text message', 'Image (PNG)', 'PDF / Print', 'Excel (CSV)']);
  await expect(sheet.getByTestId('share-pdf')).toContainText('PDF bill · share or download');

  await sheet.getByTestId('share-pdf').click();
  // While the PDF is made its button says so and the other ways wait.
  await expect(sheet.getByTestId('share-pdf')).toContainText('Working…');
  await expect(sheet.getByTestId('share-csv')).toBeDisabled();
  await expect(page.getByTestId('toast')).toContainText('Receipt PDF saved to');
  await expect(sheet.getByTestId('share-pdf')).toContainText('PDF / Print');
  await expect(sheet.getByTestId('share-csv')).toBeEnabled();

  const files = readdirSync(downloads).filter((f) => f.endsWith('.pdf'));
  expect(files).toHaveLength(1);
  const pdf = join(downloads, files[0]!);
  await expect(page.getByTestId('toast')).toContainText(pdf);
  expect(pdfPages(pdf)).toBe(1);
  expect(inkOnFirstPage(pdf)).toBeGreaterThan(0.002);
  // The core's page prints itself when loaded; the PDF's copy of it must not,
  // and only its script lost the call.
  const [drawn] = await page.evaluate(() => (window as unknown as { framePages: string[] }).framePages);
  expect(drawn).toContain('Toor Dal print() 1 kg');
  expect(drawn).toContain('<script>');
  expect(/<script>[^<]*print\(\)/.test(drawn!)).toBe(false);
  await page.waitForTimeout(600);
  expect(await printed(page)).toBe(0);
  // The frame the picture was taken in is gone again.
  await expect(page.locator('iframe')).toHaveCount(0);
});

test.describe('the Indian-script fonts', () => {
  const fonts = [
    { family: 'Noto Sans Devanagari', file: 'NotoSansDevanagari-Regular.woff2', licence: 'NotoSansDevanagari-OFL.txt' },
    { family: 'Noto Sans Bengali', file: 'NotoSansBengali-Regular.woff2', licence: 'NotoSansBengali-OFL.txt' },
  ];
  for (const f of fonts) {
    test(`${f.family} is served as a woff2 font with its licence beside it`, async () => {
      const font = await fetch(`${own.origin}/fonts/${f.file}`);
      expect(font.status).toBe(200);
      expect(font.headers.get('content-type')).toBe('font/woff2');
      const bytes = Buffer.from(await font.arrayBuffer());
      expect(bytes.subarray(0, 4).toString('latin1')).toBe('wOF2');
      const licence = await fetch(`${own.origin}/fonts/${f.licence}`);
      expect(licence.status).toBe(200);
      expect(await licence.text()).toContain('SIL OPEN FONT LICENSE Version 1.1');
    });
  }

  test('a receipt whose item is named in Hindi prints with the Devanagari font loaded in the frame', async ({ page }) => {
    const id = await sell('तूर दाल 1 किलो');
    await countPrints(page);
    await openReceipt(page, id);
    await page.getByTestId('receipt-print').click();
    const frame = page.frameLocator('#print-frame');
    await expect(frame.locator('body')).toContainText('तूर दाल 1 किलो');
    const faces = await frame.locator('body').evaluate(async () => {
      await document.fonts.ready;
      const seen: { family: string; status: string }[] = [];
      document.fonts.forEach((face) => seen.push({ family: face.family.replace(/["']/g, ''), status: face.status }));
      return seen;
    });
    expect(faces).toContainEqual({ family: 'Noto Sans Devanagari', status: 'loaded' });
    // The fonts the browser drew the item's row with: the Hindi letters in the bundled font.
    expect(await fontsDrawing(page, 'print-frame', 'तूर दाल')).toContainEqual(expect.objectContaining({ familyName: 'Noto Sans Devanagari', isCustomFont: true }));
    await expect.poll(() => printed(page)).toBe(1);
  });
});

test('Receipt & printing stores each change at once, and the receipt shows the title and footer', async ({ page }, info) => {
  const id = await sell('Toor Dal 1 kg');
  await openReceipt(page, id);
  // The receipt's own link leads to the settings page.
  await page.getByRole('link', { name: 'Customize title, QR & footer in Settings' }).click();
  await expect(page).toHaveURL(/\/settings\/receipt$/);
  await expect(page.getByRole('heading', { name: 'Receipt & printing' })).toBeVisible();
  await expect(page.getByText('These words appear on every payment slip you print or share.')).toBeVisible();
  await picturesInBothLooks(page, info, own, 'receipt-settings');

  const title = page.getByTestId('rp-title');
  const footer = page.getByTestId('rp-footer');
  await expect(title).toHaveAttribute('placeholder', 'Payment Receipt');
  await expect(footer).toHaveAttribute('placeholder', 'Thank you for your business!');
  await title.fill('Kapoor Cash Memo');
  await footer.fill('Phir milenge — visit again');
  await footer.blur();
  const qr = page.getByTestId('rp-show-qr');
  await expect(qr).toBeChecked();
  await qr.uncheck();
  const design = page.getByTestId('rp-design');
  await expect(design.getByRole('button', { name: 'Professional (recommended)' })).toHaveAttribute('aria-pressed', 'true');
  await design.getByRole('button', { name: 'Classic' }).click();
  await expect(design.getByRole('button', { name: 'Classic' })).toHaveAttribute('aria-pressed', 'true');

  await expect
    .poll(async () => {
      const s = await coreResultAt<Record<string, unknown>>(own, 'receiptStyle');
      return [s.title, s.footer, s.showQR, s.jewelleryDesign];
    })
    .toEqual(['Kapoor Cash Memo', 'Phir milenge — visit again', false, 'classic']);

  // A fresh page reads back what the core holds.
  await page.reload();
  await expect(page.getByTestId('rp-title')).toHaveValue('Kapoor Cash Memo');
  await expect(page.getByTestId('rp-show-qr')).not.toBeChecked();

  await openReceipt(page, id);
  const card = page.getByTestId('receipt-card');
  await expect(card).toContainText(`Kapoor Cash Memo · ${id.slice(-6).toUpperCase()}`);
  await expect(card).toContainText('Phir milenge — visit again');

  // A title beyond what the core keeps is refused under the field, and the stored one stays.
  await page.goto(`${own.origin}/settings/receipt#token=${own.token}`);
  await page.getByTestId('rp-title').evaluate((input) => input.removeAttribute('maxlength'));
  await page.getByTestId('rp-title').fill('x'.repeat(61));
  await page.getByTestId('rp-title').blur();
  await expect(page.getByRole('alert')).toContainText('Receipt title');
  expect((await coreResultAt<Record<string, unknown>>(own, 'receiptStyle')).title).toBe('Kapoor Cash Memo');
});

test("a party's statement prints from its khata, and is sent as a PDF with the statement text", async ({ page }) => {
  // The statement's WhatsApp message never leaves the machine.
  await page.context().route(/^https:\/\/(wa\.me|api\.whatsapp\.com)\//, (r) => r.fulfill({ contentType: 'text/html', body: '<title>WhatsApp</title>' }));
  const id = await coreResultAt<string>(own, 'crmAdd', { name: 'Mehta Kirana', phone: '9811122233', openingBalance: 450 });
  await countPrints(page);
  await page.goto(`${own.origin}/crm/${id}#token=${own.token}&window=1`);
  await expect(page.getByRole('heading', { level: 1, name: 'Mehta Kirana · khata' })).toBeVisible();
  await settled(page);

  await page.getByTestId('kt-statement-print').click();
  await expect.poll(() => page.locator('#print-frame').getAttribute('srcdoc')).toContain('STATEMENT OF ACCOUNT');
  const printedPage = (await page.locator('#print-frame').getAttribute('srcdoc'))!;
  expect(printedPage).toContain('Mehta Kirana');
  expect(printedPage).toContain('Opening balance');

  const before = new Set(readdirSync(downloads));
  const whatsapp = page.waitForEvent('popup');
  await page.getByTestId('kt-statement').click();
  const message = decodeURIComponent((await whatsapp).url());
  expect(message).toContain('Khata: Mehta Kirana');
  expect(message).toContain('Statement_Mehta_Kirana.pdf');
  const made = readdirSync(downloads).filter((f) => !before.has(f) && f.endsWith('.pdf'));
  expect(made).toEqual(['Statement_Mehta_Kirana.pdf']);
  expect(pdfPages(join(downloads, made[0]!))).toBe(1);
  await expect(page.getByTestId('kt-statement')).toHaveText('Send statement');
});
