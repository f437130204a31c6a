// Logos and signatures: PNG, JPEG or WebP, scaled down and kept in their own
// kind (PNG stays PNG, so a transparent logo keeps its transparency).
import { scaledImage } from '../../lib/image';

export const IMAGE_TYPES = ['image/png', 'image/jpeg', 'image/webp'] as const;
export type ImageType = (typeof IMAGE_TYPES)[number];

export function isImageType(type: string): type is ImageType {
  return (IMAGE_TYPES as readonly string[]).includes(type);
}

export async function resizeImage(file: File, maxSide: number): Promise<string> {
  if (!isImageType(file.type)) throw new Error('type');
  return scaledImage(file, { maxSide, type: file.type, quality: 0.9 });
}
