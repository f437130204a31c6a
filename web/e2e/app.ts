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

// Opens a screen the way the window does: the first load carries the key in the fragment.
export async function openApp(page: Page, path = '/'): Promise<void> {
  await page.goto(`${origin()}${path}#token=${token()}`);
  await expect(page.locator('.app-header')).toBeVisible();
}

// Calls an operation of the running core directly.
export async function coreCall<T = unknown>(op: string, ...args: unknown[]): Promise<{ ok: boolean; result?: T; error?: string }> {
  const res = await fetch(`${origin()}/api/call`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token()}` },
    body: JSON.stringify({ op, args }),
  });
  return (await res.json()) as { ok: boolean; result?: T; error?: string };
}
