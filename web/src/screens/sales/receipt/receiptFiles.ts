// Turning the receipt card into what leaves the program: the QR as a
// picture for the printed page, the card as a PNG, the printed page itself.
import { toPng } from 'html-to-image';

// The drawn UPI QR of the card as a data:image/ address, for the printed
// page; null when the card draws none (no UPI QR, or the shop's own picture).
export function drawnQrPicture(card: HTMLElement): string | null {
  const svg = card.querySelector('svg[data-testid="upi-qr"]');
  if (!svg) return null;
  const text = new XMLSerializer().serializeToString(svg);
  const bytes = new TextEncoder().encode(text);
  let binary = '';
  for (const b of bytes) binary += String.fromCharCode(b);
  return `data:image/svg+xml;base64,${btoa(binary)}`;
}

// The card as a PNG at 2.5 times its size on white, as base64.
export async function cardPng(card: HTMLElement): Promise<string> {
  const url = await toPng(card, { pixelRatio: 2.5, backgroundColor: '#ffffff' });
  return url.slice(url.indexOf(',') + 1);
}

export function base64Blob(base64: string, type: string): Blob {
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return new Blob([bytes], { type });
}

const FRAME_ID = 'receipt-print-frame';

// Prints a page the core wrote through a hidden frame of this page: the
// program's window opens no blank windows. The page prints itself once it
// has loaded; the frame stays until the next print, since removing it at
// once could cut the print short.
export function printThroughFrame(html: string): void {
  document.getElementById(FRAME_ID)?.remove();
  const frame = document.createElement('iframe');
  frame.id = FRAME_ID;
  frame.setAttribute('aria-hidden', 'true');
  frame.tabIndex = -1;
  frame.style.cssText = 'position:fixed;right:0;bottom:0;width:0;height:0;border:0;';
  frame.srcdoc = html;
  document.body.appendChild(frame);
}

// Shares a file through the system's share sheet where the platform can;
// false when it cannot (the caller then downloads it). A share the person
// cancels counts as done.
export async function shareFile(file: File, title: string): Promise<boolean> {
  if (!navigator.canShare?.({ files: [file] })) return false;
  try {
    await navigator.share({ files: [file], title });
  } catch (err) {
    if (!(err instanceof DOMException && err.name === 'AbortError')) throw err;
  }
  return true;
}
