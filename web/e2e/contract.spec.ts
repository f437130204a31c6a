// The page's list of operations (web/src/lib/api.ts) and the core's registry
// must agree, so a renamed or removed operation fails here rather than on a
// customer's screen.
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { expect, test } from '@playwright/test';

import { coreCall } from './app';

const API = join(resolve(dirname(fileURLToPath(import.meta.url)), '..'), 'src', 'lib', 'api.ts');

test('every operation the page calls is one the core has', async () => {
  const source = readFileSync(API, 'utf8');
  const block = source.slice(source.indexOf('export interface Ops {'), source.indexOf('export type OpName'));
  const names = [...block.matchAll(/^\s+(\w+): Op</gm)].map((m) => m[1]!);
  expect(names.length).toBeGreaterThan(15);
  const unknown: string[] = [];
  for (const name of names) {
    const answer = await coreCall(name);
    if (!answer.ok && /^There is no operation named/.test(answer.error ?? '')) unknown.push(name);
  }
  expect(unknown).toEqual([]);
  // And the check itself can tell a missing one.
  expect((await coreCall('noSuchOperation')).error).toBe('There is no operation named "noSuchOperation".');
});
