// The pictures of the printed documents in docs/screens, from the pages the
// core wrote (build/brisko_document_pages): each page's sheet in Chromium,
// and the invoice as the page makes its PDF: the sheet taken as a JPEG at
// twice its size, written into a PDF by the core's pdfFromJpeg (through the
// pages tool), page 1 drawn
// by poppler. The bundled fonts are served from the front end's packages at
// the address the pages ask for.
//
//   node scripts/document_screens.mjs PAGES_DIR SCREENS_DIR PAGES_TOOL
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';

const [pagesDir, screensDir, pagesTool] = process.argv.slice(2).map((p) => resolve(p));
const web = resolve(new URL('../web', import.meta.url).pathname);
const require = createRequire(join(web, 'package.json'));
const { chromium } = require('playwright');
const qrcode = require('qrcode-generator');

const FONTS = {
  'NotoSansDevanagari-Regular.woff2': '@fontsource/noto-sans-devanagari/files/noto-sans-devanagari-devanagari-400-normal.woff2',
  'NotoSansBengali-Regular.woff2': '@fontsource/noto-sans-bengali/files/noto-sans-bengali-bengali-400-normal.woff2',
};

// The UPI QR drawn as the page draws it (error level M, a quiet zone of 4).
export function qrPicture(payload) {
  const qr = qrcode(0, 'M');
  qr.addData(payload, 'Byte');
  qr.make();
  const n = qr.getModuleCount();
  let d = '';
  for (let r = 0; r < n; r++) for (let c = 0; c < n; c++) if (qr.isDark(r, c)) d += `M${c + 4} ${r + 4}h1v1h-1z`;
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${n + 8} ${n + 8}" shape-rendering="crispEdges">` +
    `<rect width="${n + 8}" height="${n + 8}" fill="#fff"/><path d="${d}" fill="#000"/></svg>`;
  return 'data:image/svg+xml;base64,' + Buffer.from(svg).toString('base64');
}

if (process.argv[2] === '--qr') {
  process.stdout.write(qrPicture(process.argv[3]));
  process.exit(0);
}

const browser = await chromium.launch({
  executablePath: process.env.BRISKO_CHROMIUM ?? '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu'],
});
async function sheet(name, scale) {
  const page = await browser.newPage({ viewport: { width: 900, height: 1200 }, deviceScaleFactor: scale });
  await page.route('http://documents.local/**', (route) => {
    const path = new URL(route.request().url()).pathname;
    if (path.startsWith('/fonts/')) {
      const file = FONTS[path.slice('/fonts/'.length)];
      return file ? route.fulfill({ body: readFileSync(require.resolve(file)), contentType: 'font/woff2' }) : route.abort();
    }
    return route.fulfill({ body: readFileSync(join(pagesDir, path)), contentType: 'text/html; charset=utf-8' });
  });
  await page.goto(`http://documents.local/${name}.html`);
  await page.evaluate(() => document.fonts.ready);
  return page;
}

for (const name of ['invoice', 'credit-note', 'statement']) {
  const page = await sheet(name, 1);
  await page.locator('.page').screenshot({ path: join(screensDir, `document-${name}.png`) });
  await page.close();
}

const page = await sheet('invoice', 2);
const jpeg = await page.locator('.page').screenshot({ type: 'jpeg', quality: 95 });
await page.close();
await browser.close();
const pdf = join(pagesDir, 'invoice.pdf');
writeFileSync(join(pagesDir, 'invoice.jpg'), jpeg);
console.log(execFileSync(pagesTool, ['--pdf', join(pagesDir, 'invoice.jpg'), pdf]).toString().trim());
execFileSync('pdftoppm', ['-png', '-r', '72', '-f', '1', '-l', '1', '-singlefile', pdf, join(screensDir, 'document-invoice-pdf')]);
