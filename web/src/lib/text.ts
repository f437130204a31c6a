// Placeholder filling for catalogue texts, the same rule as the core's:
// each "{name}" whose name is given is replaced once, left to right, and an
// inserted value is never scanned again (a value holding "{x}" stays as it is).
import type { Said, TextParams } from './contract/index.gen';

// A sentence the core names by its catalogue text: a refusal, a check's
// verdict, an activity entry, a history note.
export type { Said };

const PLACEHOLDER = /\{([A-Za-z0-9_]+)\}/g;

export function fillPlaceholders(text: string, params?: TextParams): string {
  if (!params) return text;
  return text.replace(PLACEHOLDER, (whole, name: string) =>
    Object.prototype.hasOwnProperty.call(params, name) ? String(params[name]) : whole,
  );
}

type Table = Readonly<Record<string, string>>;

function has(table: Table, key: string): boolean {
  return Object.prototype.hasOwnProperty.call(table, key);
}

// The core writes a quantity as a figure, a space and the unit's short name
// ("12 pcs", "4 box + 20 pcs", "0.5 KG"), in English; these are the short
// names of its unit table and the catalogue texts that say them in the
// reader's language.
const UNIT_KEYS: Readonly<Record<string, string>> = {
  pcs: 'unit_pcs',
  pkt: 'unit_packet',
  box: 'unit_box',
  dz: 'unit_dozen',
  case: 'unit_case',
  bag: 'unit_bag',
  KG: 'unit_kg',
  g: 'unit_g',
  L: 'unit_l',
  ml: 'unit_ml',
  m: 'unit_m',
  ft: 'unit_ft',
};
const UNIT_AFTER_FIGURE = new RegExp(`(\\d) (${Object.keys(UNIT_KEYS).join('|')})(?![\\p{L}\\p{N}])`, 'gu');

// A unit's short name as the core writes it ("pcs"), in the table's language.
export function localUnit(table: Table, short: string): string {
  const key = UNIT_KEYS[short];
  return key && has(table, key) ? table[key]! : short;
}

// A text holding the core's quantities, with their units in the table's language.
export function localUnits(table: Table, text: string): string {
  return text.replace(UNIT_AFTER_FIGURE, (whole, figure: string, unit: string) => {
    const key = UNIT_KEYS[unit]!;
    return has(table, key) ? `${figure} ${table[key]}` : whole;
  });
}

// The values with the core's quantities in them said in the table's language.
function localValues(table: Table, params: TextParams | undefined): TextParams | undefined {
  if (!params) return params;
  const out: Record<string, string | number> = {};
  for (const [name, value] of Object.entries(params)) out[name] = typeof value === 'string' ? localUnits(table, value) : value;
  return out;
}

// The text of `key` in `table`, else the key itself (the table already has
// English filled in where the language lacks a text). Quantities the core put
// into the values are said in the table's language; the catalogue's own
// texts are already in it.
export function lookup(table: Table, key: string, params?: TextParams): string {
  const text = has(table, key) ? table[key] : undefined;
  return fillPlaceholders(text ?? key, localValues(table, params));
}

// The table of the language on screen, for sentences said outside a
// component (a refused call's error); set by the language provider.
let shown: Table | null = null;

export function showTexts(table: Table): void {
  shown = table;
}

// `said` in the language on screen, or null when the catalogue lacks its key
// (a newer core than this page): the caller falls back to the English sentence.
export function sayShown(said: Said): string | null {
  if (!shown || !has(shown, said.key)) return null;
  return lookup(shown, said.key, said.params);
}
