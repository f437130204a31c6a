import { useEffect, useRef, useState } from 'react';

import { TextField, type TextFieldProps } from '../../../ui/TextField';

const PAUSE_MS = 600;

interface Props extends Omit<TextFieldProps, 'value' | 'onChange' | 'onFocus' | 'onBlur'> {
  // The value the core holds.
  value: string;
  // Saves a new value; the core's answer comes back through `value`.
  onSave: (value: string) => void;
  // How typed text is shown (upper-case, digits only...).
  shape?: (typed: string) => string;
  // Hears every typed change (for checks shown as you type).
  onTyped?: (value: string) => void;
}

// A text field saved when the typing pauses and when the field is left,
// not on every keystroke. While focused it keeps what is typed; otherwise
// it shows what the core holds.
export function SavedText({ value, onSave, shape, onTyped, ...field }: Props) {
  const [text, setText] = useState(value);
  const focused = useRef(false);
  const timer = useRef<number | undefined>(undefined);
  const sent = useRef(value);
  const saveRef = useRef(onSave);
  saveRef.current = onSave;

  useEffect(() => {
    sent.current = value;
    if (!focused.current) setText(value);
  }, [value]);

  const flush = (next: string) => {
    window.clearTimeout(timer.current);
    timer.current = undefined;
    if (next === sent.current) return;
    sent.current = next;
    saveRef.current(next);
  };
  // A change still waiting when the card goes away is saved, not lost.
  const pending = useRef<string | null>(null);
  useEffect(
    () => () => {
      if (timer.current !== undefined && pending.current !== null) {
        window.clearTimeout(timer.current);
        if (pending.current !== sent.current) saveRef.current(pending.current);
      }
    },
    [],
  );

  const change = (raw: string) => {
    const next = shape ? shape(raw) : raw;
    setText(next);
    onTyped?.(next);
    pending.current = next;
    window.clearTimeout(timer.current);
    timer.current = window.setTimeout(() => flush(next), PAUSE_MS);
  };

  return (
    <TextField
      {...field}
      value={text}
      onChange={change}
      onFocus={() => {
        focused.current = true;
      }}
      onBlur={() => {
        focused.current = false;
        flush(text);
      }}
    />
  );
}
