import { useRef, useState, type ChangeEvent } from 'react';

// What a picture field does with its hidden file input: `open` shows the
// file chooser; a picked file is read (scaled) by `read` and handed to
// `onChange`; while it is read `busy` is true; a failure leaves the value as
// it was and shows `failure`'s sentence. The input is emptied afterwards so
// the same file can be picked again.
export function usePictureFile(read: (file: File) => Promise<string>, onChange: (picture: string) => void, failure: (err: unknown) => string) {
  const input = useRef<HTMLInputElement>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const pick = async (file: File | undefined) => {
    if (!file) return;
    setError(null);
    setBusy(true);
    try {
      onChange(await read(file));
    } catch (err: unknown) {
      setError(failure(err));
    } finally {
      setBusy(false);
      if (input.current) input.current.value = '';
    }
  };

  return {
    busy,
    error,
    open: () => input.current?.click(),
    // Spread on the <input> (with its accept, label and test id).
    inputProps: {
      ref: input,
      type: 'file',
      className: 'visually-hidden',
      tabIndex: -1,
      onChange: (e: ChangeEvent<HTMLInputElement>) => void pick(e.target.files?.[0]),
    },
  };
}
