// Sending a PDF to a customer: through the platform's share sheet where it
// can share files, else downloaded and announced in a WhatsApp message.
import { call } from '../api';
import { saveBase64File, type Saved } from '../download';
import { sayShown } from '../text';
import { blobBase64, shareFile } from './files';

export type PdfShared = { way: 'shared' } | { way: 'cancelled' } | { way: 'downloaded'; saved: Saved };

// The English text of rp_pdf_downloaded_line, for a catalogue that lacks it.
const DOWNLOADED_LINE = 'Invoice PDF ({name}) has been downloaded to your device.';

export async function sharePdf(file: File, text: string, phone: string): Promise<PdfShared> {
  const shared = await shareFile(file, file.name, text);
  if (shared !== 'unsupported') return { way: shared };
  const saved = await saveBase64File(file.name, await blobBase64(file), 'application/pdf');
  const line = sayShown({ key: 'rp_pdf_downloaded_line', params: { name: file.name } }) ?? DOWNLOADED_LINE.replace('{name}', file.name);
  window.open(await call('waLink', phone, `${text}\n${line}`), '_blank', 'noopener');
  return { way: 'downloaded', saved };
}

// "WhatsApp PDF": the PDF made and sent as above; when it cannot be made or
// sent, the message goes by the WhatsApp text link instead.
export async function sendPdfOnWhatsApp(makePdf: () => Promise<File>, text: string, phone: string): Promise<PdfShared | { way: 'text' }> {
  try {
    return await sharePdf(await makePdf(), text, phone);
  } catch {
    window.open(await call('waLink', phone, text), '_blank', 'noopener');
    return { way: 'text' };
  }
}
