// Shared helpers for the browser tests.
import { expect, type Page } from '@playwright/test';

export function origin(): string {
  const o = process.env.BRISKO_ORIGIN;
  if (!o) throw new Error('The program is not running: the global set-up did not start it.');
  return o;
}

export function token(): string {
  return process.env.BRISKO_TOKEN ?? '';
}

// The owner PIN and business of the program the tests share.
export const TEST_PIN = '123456';
export const TEST_BUSINESS = 'Test Traders';

export interface Target {
  origin: string;
  token: string;
}

function shared(): Target {
  return { origin: origin(), token: token() };
}

export type Answer<T> = { ok: boolean; result?: T; error?: string };

// Calls an operation of a running core directly (the shared one unless given).
export async function coreCallAt<T = unknown>(at: Target, op: string, ...args: unknown[]): Promise<Answer<T>> {
  const res = await fetch(`${at.origin}/api/call`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${at.token}` },
    body: JSON.stringify({ op, args }),
  });
  return (await res.json()) as Answer<T>;
}

export function coreCall<T = unknown>(op: string, ...args: unknown[]): Promise<Answer<T>> {
  return coreCallAt<T>(shared(), op, ...args);
}

// Brings a program to an open business, the way its owner would: the vault
// is set up with TEST_PIN and a named business the first time, and unlocked
// when locked (another test may have locked it).
export async function openVault(at: Target = shared()): Promise<void> {
  const fields = ['hydrated', 'hasVault', 'locked', 'pickBiz'];
  let state = (await coreCallAt<Record<string, unknown>>(at, 'getState', fields)).result ?? {};
  if (state.hydrated !== true) {
    await coreCallAt(at, 'checkVault');
    state = (await coreCallAt<Record<string, unknown>>(at, 'getState', fields)).result ?? {};
  }
  if (state.hasVault !== true) {
    const made = await coreCallAt(at, 'setupPin', TEST_PIN, { name: TEST_BUSINESS });
    if (!made.ok) throw new Error(`The vault could not be set up: ${made.error}`);
  } else if (state.locked !== false) {
    const opened = await coreCallAt<boolean>(at, 'unlock', TEST_PIN);
    if (opened.result !== true) throw new Error('The vault did not open with the test PIN.');
  }
  // An unlock with several businesses asks which one to open; the tests want the app.
  await coreCallAt(at, 'setPickBiz', false);
}

// Opens a screen the way the window does: the first load carries the key in the fragment.
export async function openApp(page: Page, path = '/'): Promise<void> {
  await openVault();
  await page.goto(`${origin()}${path}#token=${token()}`);
  await expect(page.locator('.app-header')).toBeVisible();
  await settled(page);
}

// Waits until a screen that has just appeared also listens: React attaches
// a screen's keyboard handlers just after it is first painted, and a test
// types much sooner than a person could.
export async function settled(page: Page): Promise<void> {
  await page.evaluate(
    () => new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 0)))),
  );
}
