// Reads QR codes as a phone's camera would: from what the screen shows, or
// from a picture file.
import type { Page } from '@playwright/test';
import jsQR from 'jsqr';
import { PNG } from 'pngjs';

// The text of a QR code in a PNG picture, or null when none reads.
export function qrInPng(bytes: Buffer): string | null {
  const png = PNG.sync.read(bytes);
  return jsQR(new Uint8ClampedArray(png.data), png.width, png.height)?.data ?? null;
}

// The text of the UPI QR drawn on the screen.
export async function decodeQr(page: Page): Promise<string | null> {
  return qrInPng(await page.getByTestId('upi-qr').screenshot());
}
