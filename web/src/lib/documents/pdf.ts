// A page the core wrote, made into a PDF: the page is drawn in an invisible
// A4-sized frame, taken as one JPEG picture, and the core writes the PDF
// around it (slicing a tall picture into pages).
import { toJpeg } from 'html-to-image';

import { call } from '../api';
import { sayShown } from '../text';
import { base64Blob, dataUrlPayload } from './files';

// A4 at 96 px to the inch, the size the wide pages are laid out for.
const FRAME_WIDTH_PX = 794;
const FRAME_HEIGHT_PX = 1123;
const TIMEOUT_MS = 12_000;
// After the frame has loaded, so late layout (pictures decoding) has settled.
const SETTLE_MS = 200;

const PDF_TIMEOUT_MESSAGE = 'PDF generation timed out';

// Said in the language on screen (rp_pdf_timeout), for a caller that shows it.
export class PdfTimeout extends Error {
  constructor() {
    super(sayShown({ key: 'rp_pdf_timeout', params: {} }) ?? PDF_TIMEOUT_MESSAGE);
    this.name = 'PdfTimeout';
  }
}

export interface PdfFile {
  file: File;
  pages: number;
}

const SCRIPT = /<script\b[^>]*>[\s\S]*?<\/script>/gi;
const PRINT_CALL = /(?:\b(?:window|self|top)\s*\.\s*)?\bprint\s*\(\s*\)/g;

// The core's pages print themselves a moment after loading; a page being
// turned into a PDF must not open the print dialog. Only the page's scripts
// are touched: the texts it shows (an item called "print()") stay as typed,
// and they cannot open a script of their own since the core escapes them.
function withoutSelfPrint(html: string): string {
  return html.replace(SCRIPT, (script) => script.replace(PRINT_CALL, 'void 0'));
}

export async function renderPageToPdf(html: string, fileName: string): Promise<PdfFile> {
  const jpeg = await pageJpeg(withoutSelfPrint(html));
  const made = await call('pdfFromJpeg', jpeg);
  return { file: new File([base64Blob(made.pdf, 'application/pdf')], fileName, { type: 'application/pdf' }), pages: made.pages };
}

// The page's `.page` element (else its body) as a JPEG at twice its size on
// white, base64.
async function pageJpeg(html: string): Promise<string> {
  const frame = document.createElement('iframe');
  frame.setAttribute('aria-hidden', 'true');
  frame.tabIndex = -1;
  // Off screen rather than hidden: a hidden frame's page is not laid out.
  frame.style.cssText = `position:fixed;left:-${FRAME_WIDTH_PX * 4}px;top:0;width:${FRAME_WIDTH_PX}px;height:${FRAME_HEIGHT_PX}px;border:0;pointer-events:none;`;
  let timer: number | undefined;
  const timedOut = new Promise<never>((_, fail) => {
    timer = window.setTimeout(() => fail(new PdfTimeout()), TIMEOUT_MS);
  });
  try {
    const loaded = new Promise<void>((done) => frame.addEventListener('load', () => done(), { once: true }));
    frame.srcdoc = html;
    document.body.appendChild(frame);
    return await Promise.race([loaded.then(() => capture(frame)), timedOut]);
  } finally {
    window.clearTimeout(timer);
    frame.remove();
  }
}

async function capture(frame: HTMLIFrameElement): Promise<string> {
  const doc = frame.contentDocument;
  if (!doc) throw new Error('The page could not be drawn for the PDF.');
  await new Promise((done) => window.setTimeout(done, SETTLE_MS));
  // A page in Hindi or Bengali must be taken in its own fonts, not boxes.
  await doc.fonts.ready;
  const target = doc.querySelector<HTMLElement>('.page') ?? doc.body;
  // The page is centred by its margins; the picture is of the page alone, so
  // without them (they would push it out of its own picture).
  const url = await toJpeg(target, { quality: 0.95, pixelRatio: 2, backgroundColor: '#ffffff', style: { margin: '0' } });
  return dataUrlPayload(url);
}
