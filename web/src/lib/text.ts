// Placeholder filling for catalogue texts, the same rule as the core's:
// each "{name}" whose name is given is replaced once, left to right, and an
// inserted value is never scanned again (a value holding "{x}" stays as it is).
import type { TextParams } from './contract/index.gen';

const PLACEHOLDER = /\{([A-Za-z0-9_]+)\}/g;

export function fillPlaceholders(text: string, params?: TextParams): string {
  if (!params) return text;
  return text.replace(PLACEHOLDER, (whole, name: string) =>
    Object.prototype.hasOwnProperty.call(params, name) ? String(params[name]) : whole,
  );
}

// The text of `key` in `table`, else the key itself (the table already has
// English filled in where the language lacks a text).
export function lookup(table: Readonly<Record<string, string>>, key: string, params?: TextParams): string {
  const text = Object.prototype.hasOwnProperty.call(table, key) ? table[key] : undefined;
  return fillPlaceholders(text ?? key, params);
}
