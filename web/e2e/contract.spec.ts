// The page's contract (web/src/lib/contract, generated from the core's
// registry) and the program the page talks to must agree: a program built
// from other sources than the page fails here rather than on a customer's
// screen.
import { expect, test } from '@playwright/test';

import { OP_POLICIES, REFUSALS } from '../src/lib/contract/index.gen';
import { coreCall, coreCallAt } from './app';
import { startBrisko } from './harness';

test('every operation of the page’s contract is one the running program has', async () => {
  const names = Object.keys(OP_POLICIES);
  expect(names.length).toBeGreaterThan(150);
  const unknown: string[] = [];
  for (const name of names) {
    const answer = await coreCall(name);
    if (!answer.ok && /^There is no operation named/.test(answer.error ?? '')) unknown.push(name);
  }
  expect(unknown).toEqual([]);
  // And the check itself can tell a missing one.
  expect((await coreCall('noSuchOperation')).error).toBe('There is no operation named "noSuchOperation".');
});

test('the program refuses a business operation with the sentence the contract names', async () => {
  const run = await startBrisko();
  try {
    // A fresh program has no business open.
    expect((await coreCallAt(run, 'inventoryView', {})).error).toBe(REFUSALS.locked);
  } finally {
    await run.stop();
  }
});
