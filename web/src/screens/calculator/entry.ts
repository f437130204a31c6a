// What the pad's keys do to the typed text. This is text entry only: the
// number the text stands for, and everything computed from it, comes from
// the core.
export type Digit = '0' | '1' | '2' | '3' | '4' | '5' | '6' | '7' | '8' | '9';
export type EntryKey = Digit | '00' | '.' | 'back' | 'clear';
export type PadKey = EntryKey | 'add' | 'action';

// A digit is refused once the text is this long; "00" one character earlier,
// so it never overshoots.
const MAX_DIGITS_AT = 11;
const MAX_DOUBLE_ZERO_AT = 10;

export function applyEntry(text: string, key: EntryKey): string {
  switch (key) {
    case 'clear':
      return '';
    case 'back':
      return text.slice(0, -1);
    case '.':
      if (text.includes('.')) return text;
      return text === '' ? '0.' : `${text}.`;
    case '00':
      if (text.length >= MAX_DOUBLE_ZERO_AT) return text;
      return text === '' || text === '0' ? '00' : `${text}00`;
    default:
      return text.length >= MAX_DIGITS_AT ? text : text + key;
  }
}
