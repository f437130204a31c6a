// Files the documents hand to the person: bytes that travel as base64
// between the page and the core, and the platform's own share sheet.

export function base64Blob(base64: string, type: string): Blob {
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return new Blob([bytes], { type });
}

// A data: address's payload without its "data:…;base64," head.
export function dataUrlPayload(url: string): string {
  return url.slice(url.indexOf(',') + 1);
}

export async function blobBase64(blob: Blob): Promise<string> {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let binary = '';
  // In slices: one call with every byte as an argument overflows the stack on a large file.
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

export type Shared = 'shared' | 'cancelled' | 'unsupported';

// Hands a file to the system's share sheet where the platform can share
// files; 'unsupported' when it cannot (the caller then downloads it).
export async function shareFile(file: File, title: string, text?: string): Promise<Shared> {
  if (typeof navigator.share !== 'function' || !navigator.canShare?.({ files: [file] })) return 'unsupported';
  try {
    await navigator.share(text === undefined ? { files: [file], title } : { files: [file], title, text });
    return 'shared';
  } catch (err) {
    if (err instanceof DOMException && err.name === 'AbortError') return 'cancelled';
    throw err;
  }
}
