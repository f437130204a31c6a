import { useEffect, useRef } from 'react';

import type { Digit, PadKey } from './entry';

const DIGITS = new Set<string>(['0', '1', '2', '3', '4', '5', '6', '7', '8', '9']);

function typingTarget(el: EventTarget | null): boolean {
  if (!(el instanceof HTMLElement)) return false;
  if (el.isContentEditable) return true;
  return el instanceof HTMLInputElement || el instanceof HTMLTextAreaElement || el instanceof HTMLSelectElement;
}

function activatable(el: EventTarget | null): boolean {
  return el instanceof HTMLElement && el.closest('button, a[href], [role="tab"], summary') !== null;
}

export function padKeyOf(e: KeyboardEvent): PadKey | null {
  if (DIGITS.has(e.key)) return e.key as Digit;
  switch (e.key) {
    case '.':
    case ',':
      return '.';
    case 'Backspace':
      return 'back';
    case 'Escape':
    case 'Delete':
      return 'clear';
    // Enter and + put the line on the tape, as the scanner's Enter does at a
    // counter; = gives the total (the action key).
    case 'Enter':
    case '+':
      return 'add';
    case '=':
      return 'action';
    default:
      return null;
  }
}

// The physical keyboard drives the pad while no field has the focus and no
// Ctrl, Alt or Meta key is held. Enter on a button the user moved to with
// Tab presses that button instead, so the screen stays usable without a mouse.
// Shift is not refused: on many keyboards + and = share a key.
export function usePhysicalKeys(enabled: boolean, press: (key: PadKey) => void): void {
  const pressRef = useRef(press);
  pressRef.current = press;
  useEffect(() => {
    if (!enabled) return undefined;
    const onKey = (e: KeyboardEvent) => {
      if (e.defaultPrevented || e.ctrlKey || e.altKey || e.metaKey) return;
      if (typingTarget(e.target)) return;
      const key = padKeyOf(e);
      if (!key) return;
      if (e.key === 'Enter' && activatable(e.target)) return;
      e.preventDefault();
      pressRef.current(key);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [enabled]);
}
