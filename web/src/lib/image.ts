// Pictures picked in the page (logos, signatures, item photos) are scaled
// down here, so records keep small data addresses rather than camera-sized
// photos.

function loadImage(file: Blob): Promise<HTMLImageElement> {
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

export interface ScaleOptions {
  // The longest side allowed; a smaller picture is never enlarged.
  maxSide: number;
  type: string;
  quality: number;
  // Painted under the picture first (JPEG has no transparency).
  ground?: string;
}

// The picture as a data address; rejects when the browser cannot read it.
export async function scaledImage(file: Blob, options: ScaleOptions): Promise<string> {
  const img = await loadImage(file);
  const w = img.naturalWidth;
  const h = img.naturalHeight;
  if (!w || !h) throw new Error('unreadable');
  const scale = Math.min(1, options.maxSide / Math.max(w, h));
  const canvas = document.createElement('canvas');
  canvas.width = Math.max(1, Math.round(w * scale));
  canvas.height = Math.max(1, Math.round(h * scale));
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error('unreadable');
  if (options.ground) {
    ctx.fillStyle = options.ground;
    ctx.fillRect(0, 0, canvas.width, canvas.height);
  }
  ctx.drawImage(img, 0, 0, canvas.width, canvas.height);
  return canvas.toDataURL(options.type, options.quality);
}
