// Key presses as the shortcut table writes them, and where the focus is.

const NOT_A_KEY = new Set([
  'Control',
  'Shift',
  'Alt',
  'AltGraph',
  'Meta',
  'OS',
  'Super',
  'Hyper',
  'Fn',
  'CapsLock',
  'NumLock',
  'ScrollLock',
  'Dead',
  'Unidentified',
  'Process',
]);

// The combination of a key press: "Ctrl" (Ctrl or Cmd), "Alt", "Shift" in
// that order, then the key: the letter of a letter key and the digit of a
// digit key whatever the keyboard layout types, "Space" for the space bar,
// other single characters in upper case, else the key's name ("F2",
// "ArrowUp"). A modifier key alone gives null.
export function comboOf(e: KeyboardEvent): string | null {
  if (NOT_A_KEY.has(e.key) || e.key === '') return null;
  let key: string;
  if (/^Key[A-Z]$/.test(e.code)) key = e.code.slice(3);
  else if (/^Digit[0-9]$/.test(e.code)) key = e.code.slice(5);
  else if (e.key === ' ') key = 'Space';
  else if ([...e.key].length === 1) key = e.key.toUpperCase();
  else key = e.key;
  let combo = '';
  if (e.ctrlKey || e.metaKey) combo += 'Ctrl+';
  if (e.altKey) combo += 'Alt+';
  if (e.shiftKey) combo += 'Shift+';
  return combo + key;
}

const TEXT_INPUTS = new Set(['text', 'search', 'email', 'url', 'tel', 'password', 'number', 'date', 'time', 'datetime-local', 'month', 'week']);

// Whether the focus is somewhere keys type into: a text field, a select or editable text.
export function isTypingTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable) return true;
  if (target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement) return true;
  return target instanceof HTMLInputElement && TEXT_INPUTS.has(target.type);
}

// Whether a dialog is open over the screen.
export function dialogIsOpen(): boolean {
  return document.querySelector('dialog[open], [role="dialog"][aria-modal="true"], [role="alertdialog"]') !== null;
}
