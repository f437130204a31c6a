// Reads a picked picture and scales it down in the page, so the profile
// keeps a small data address rather than a camera-sized photo.

export const IMAGE_TYPES = ['image/png', 'image/jpeg', 'image/webp'] as const;
export type ImageType = (typeof IMAGE_TYPES)[number];

export function isImageType(type: string): type is ImageType {
  return (IMAGE_TYPES as readonly string[]).includes(type);
}

function loadImage(file: File): Promise<HTMLImageElement> {
  return new Promise((ok, fail) => {
    const url = URL.createObjectURL(file);
    const img = new Image();
    img.onload = () => {
      URL.revokeObjectURL(url);
      ok(img);
    };
    img.onerror = () => {
      URL.revokeObjectURL(url);
      fail(new Error('unreadable'));
    };
    img.src = url;
  });
}

// The picture scaled so its longer side is at most `maxSide` pixels (never
// enlarged), as a data address of the same kind (PNG stays PNG, so a
// transparent logo keeps its transparency).
export async function resizeImage(file: File, maxSide: number): Promise<string> {
  if (!isImageType(file.type)) throw new Error('type');
  const img = await loadImage(file);
  const scale = Math.min(1, maxSide / Math.max(img.naturalWidth, img.naturalHeight, 1));
  const width = Math.max(1, Math.round(img.naturalWidth * scale));
  const height = Math.max(1, Math.round(img.naturalHeight * scale));
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error('canvas');
  ctx.drawImage(img, 0, 0, width, height);
  return canvas.toDataURL(file.type, 0.9);
}
