// An item's photo as the item keeps it: scaled so its longer side is at most
// 320 pixels and stored as a JPEG data address at quality 0.82; a transparent
// picture gets a white ground, not black.
import { scaledImage } from '../../lib/image';

// Rejects when the file is no picture the browser can read.
export function itemPhoto(file: Blob): Promise<string> {
  return scaledImage(file, { maxSide: 320, type: 'image/jpeg', quality: 0.82, ground: '#ffffff' });
}
