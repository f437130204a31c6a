// Shared helpers for the browser tests.
import { mkdirSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { expect, test, type Page, type PageScreenshotOptions, type TestInfo } from '@playwright/test';

const REPO = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');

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

// Calls an operation of a running core and gives its result; a refusal fails
// the test with the core's sentence.
export async function coreResultAt<T = unknown>(at: Target, op: string, ...args: unknown[]): Promise<T> {
  const answer = await coreCallAt<T>(at, op, ...args);
  if (!answer.ok) throw new Error(`${op} failed: ${answer.error}`);
  return answer.result as T;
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

// The device preferences the shell keeps in the core (language, look, menu
// order and hiding, quick access, the folded sidebar).
export const SHELL_PREF_KEYS = [
  'tandora.lang',
  'tandora.theme',
  'tandora.nav.order',
  'tandora.nav.hidden',
  'tandora.nav.collapsed',
  'tandora.mobile.quick_access',
] as const;

// Puts the shell of a program back as a fresh device shows it: English,
// light look, the menu in its default order with nothing hidden, and the
// open business's shortcuts on their defaults.
export async function resetShell(at: Target = shared()): Promise<void> {
  for (const key of SHELL_PREF_KEYS) {
    const done = await coreCallAt(at, 'setDevicePref', key, null);
    if (!done.ok) throw new Error(`The preference ${key} could not be cleared: ${done.error}`);
  }
  const state = (await coreCallAt<Record<string, unknown>>(at, 'getState', ['locked'])).result ?? {};
  if (state.locked === false) await coreCallAt(at, 'resetShortcuts');
}

// The answers a test gives the set-up wizard; everything else keeps its preset.
export interface WizardAnswers {
  bizName: string;
  first?: string;
  last?: string;
  staff?: 'Just me' | '1–5 staff' | '6+ staff';
}

// Goes through the six steps of the set-up wizard, shown after the vault is
// set up (or by "Add business"), and creates the business.
export async function finishWizard(page: Page, answers: WizardAnswers): Promise<void> {
  const count = page.getByTestId('ob-count');
  const next = () => page.getByRole('button', { name: 'Continue', exact: true }).click();
  await expect(count).toHaveText('Step 1 of 6');
  await page.getByLabel('First name').fill(answers.first ?? 'Ramesh');
  if (answers.last) await page.getByLabel('Last name').fill(answers.last);
  await next();
  await expect(count).toHaveText('Step 2 of 6');
  await next();
  await expect(count).toHaveText('Step 3 of 6');
  await page.getByLabel('Business name').fill(answers.bizName);
  if (answers.staff) await page.getByTestId('ob-staff').getByRole('button', { name: answers.staff }).click();
  await next();
  await expect(count).toHaveText('Step 4 of 6');
  await next();
  await expect(count).toHaveText('Step 5 of 6');
  await next();
  await expect(count).toHaveText('Step 6 of 6');
  await page.getByRole('button', { name: 'Start using Brisko' }).click();
}

// openApp for a program of the test's own (started with startBrisko), so a
// test can work on a business nobody else touches.
export async function openAppAt(page: Page, at: Target, path = '/'): Promise<void> {
  await openVault(at);
  await page.goto(`${at.origin}${path}#token=${at.token}`);
  await expect(page.locator('.app-header')).toBeVisible();
  await settled(page);
}

// Saves a picture of a screen. The committed pictures in docs/screens are
// rewritten only when asked (BRISKO_UPDATE_SCREENS=1); otherwise the picture
// goes with the test's other output.
export async function screenPicture(page: Page, info: TestInfo, name: string, options: PageScreenshotOptions = {}): Promise<void> {
  const dir = process.env.BRISKO_UPDATE_SCREENS === '1' ? join(REPO, 'docs', 'screens') : info.outputDir;
  mkdirSync(dir, { recursive: true });
  await page.screenshot({ ...options, path: join(dir, name) });
}

// Pictures of the open screen in the light and then the dark look
// (`${stem}-light.png`, `${stem}-dark.png`), the look switched in place so the
// screen keeps what is typed in it; the program is left in the light look.
export async function picturesInBothLooks(page: Page, info: TestInfo, at: Target, stem: string): Promise<void> {
  for (const look of ['light', 'dark'] as const) {
    await coreCallAt(at, 'setDevicePref', 'tandora.theme', look);
    await page.evaluate((l) => {
      document.documentElement.dataset.theme = l;
    }, look);
    await settled(page);
    await screenPicture(page, info, `${stem}-${look}.png`);
  }
  await coreCallAt(at, 'setDevicePref', 'tandora.theme', 'light');
}

export interface Place {
  District: string;
  State: string;
}

// A stand-in for the postal PIN-code directory, so lookups never leave the
// machine: while that file's tests run it answers the given places (any other
// code is not found), and the programs they start ask it.
export function standInPinDirectory(places: Readonly<Record<string, Place>>): void {
  let directory: Server;
  test.beforeAll(async () => {
    directory = createServer((req, res) => {
      const code = /\/pincode\/(\d{6})$/.exec(req.url ?? '')?.[1] ?? '';
      const place = places[code];
      res.setHeader('Content-Type', 'application/json');
      res.end(JSON.stringify(place ? [{ Status: 'Success', PostOffice: [place] }] : [{ Status: 'Error', PostOffice: null }]));
    });
    await new Promise<void>((ok) => directory.listen(0, '127.0.0.1', ok));
    const addr = directory.address();
    process.env.BRISKO_PIN_DIRECTORY_URL = `http://127.0.0.1:${typeof addr === 'object' && addr ? addr.port : 0}`;
  });
  test.afterAll(async () => {
    await new Promise<void>((ok) => directory.close(() => ok()));
  });
}
