// Handing a file to the user. In the program's own window the program saves
// it into Downloads and says where; in a plain browser the browser's own
// download applies.
import { call, inAppWindow } from './api';

export interface Saved {
  // The full path in the window; null when the browser took the download.
  savedTo: string | null;
}

export async function saveFile(name: string, content: string, mime = 'text/plain;charset=utf-8'): Promise<Saved> {
  if (inAppWindow()) return { savedTo: await call('saveDownload', name, content, 'text') };
  const url = URL.createObjectURL(new Blob([content], { type: mime }));
  try {
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
  } finally {
    // Revoked on the next turn, after the browser has taken the file.
    window.setTimeout(() => URL.revokeObjectURL(url), 0);
  }
  return { savedTo: null };
}

// A file whose bytes travel as base64 (a picture taken of the screen). In the
// window the program decodes and saves it; in a browser the browser downloads it.
export async function saveBase64File(name: string, base64: string, mime: string): Promise<Saved> {
  if (inAppWindow()) return { savedTo: await call('saveDownload', name, base64, 'base64') };
  const link = document.createElement('a');
  link.href = `data:${mime};base64,${base64}`;
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  return { savedTo: null };
}
