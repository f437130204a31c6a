// Turning the receipt card into what leaves the program: the QR as a
// picture for the printed page, the card as a PNG.
import { toPng } from 'html-to-image';

import { dataUrlPayload } from '../../../lib/documents/files';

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
  return dataUrlPayload(await toPng(card, { pixelRatio: 2.5, backgroundColor: '#ffffff' }));
}
