// The text catalogue as the core serves it, and the screens' use of it.
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { expect, test } from '@playwright/test';

import { coreCall } from './app';

const WEB = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const EN_DIR = join(WEB, '..', 'resources', 'texts', 'en');
// The English table as the core joins it: each area's file in name order,
// with the program's name put in for "{app}".
const EN = Object.fromEntries(
  Object.entries(
    Object.assign(
      {},
      ...readdirSync(EN_DIR)
        .filter((f) => f.endsWith('.json'))
        .sort()
        .map((f) => JSON.parse(readFileSync(join(EN_DIR, f), 'utf8')) as Record<string, string>),
    ) as Record<string, string>,
  ).map(([k, v]) => [k, v.replaceAll('{app}', 'Brisko')]),
);

test('texts, t and langs answer the page with English as the fallback', async () => {
  const en = await coreCall<Record<string, string>>('texts', 'en');
  expect(en.ok).toBe(true);
  expect(en.result).toEqual(EN);
  // Every language answers every English key.
  const mr = await coreCall<Record<string, string>>('texts', 'mr');
  expect(Object.keys(mr.result ?? {})).toEqual(Object.keys(EN));

  const cases: { args: unknown[]; gives: string }[] = [
    { args: ['en', 'ca_copied', { label: 'Bill total', amount: '₹2,301' }], gives: 'Bill total copied — ₹2,301' },
    { args: ['en', 'ca_copied', { label: '{amount}', amount: '₹5' }], gives: '{amount} copied — ₹5' },
    { args: ['en', 'ca_gst_at', { rate: 18 }], gives: 'GST at 18%' },
    { args: ['en', 'ca_line_formula', { qty: 3 }], gives: '3 x {rate} = {amount}' },
    { args: ['bn', 'no_such_key'], gives: 'no_such_key' },
  ];
  for (const c of cases) expect((await coreCall('t', ...c.args)).result, JSON.stringify(c.args)).toBe(c.gives);

  const empty = await coreCall('t', 'en', '');
  expect(empty).toEqual({ ok: false, error: 'Say which text to look up: the key is empty.' });

  const langs = await coreCall('langs');
  expect(langs.result).toEqual([
    { code: 'en', label: 'English' },
    { code: 'hi', label: 'हिन्दी' },
    { code: 'bn', label: 'বাংলা' },
    { code: 'mr', label: 'मराठी' },
  ]);
});

function sources(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sources(path);
    return /\.tsx?$/.test(name) ? [path] : [];
  });
}

test('every text key the screens use has an English text, so no key name ever shows', () => {
  const used = new Set<string>();
  const patterns = [/\bt\(\s*'([a-z0-9_]+)'/g, /(?:labelKey|chipKey):\s*'([a-z0-9_]+)'/g, /'(ca_copy_label_[a-z_]+)'/g, /'(shell_[a-z_]+)'/g];
  for (const file of sources(join(WEB, 'src'))) {
    const text = readFileSync(file, 'utf8');
    for (const p of patterns) for (const m of text.matchAll(p)) used.add(m[1]!);
  }
  expect(used.size).toBeGreaterThan(100);
  const missing = [...used].filter((k) => !(k in EN));
  expect(missing).toEqual([]);
});
