// "Find a product" in the item form against the real program, with the two
// product databases played by a small local server (and, for the offline
// case, by a port where nothing listens).
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';

import { expect, test, type Locator, type Page } from '@playwright/test';

import { openAppAt, openVault } from './app';
import { startBrisko, type Running } from './harness';

interface Product {
  code: string;
  product_name: string;
  brands?: string;
  quantity?: string;
  image_url?: string;
}

// What each database holds. Searches match on the name; a term starting
// "slow" is answered late, to show that a stale answer never wins.
const SHELVES: Record<string, Product[]> = {
  food: [
    { code: '8901063010123', product_name: 'Parle-G Gold Biscuits', brands: 'Parle,Parle Products', quantity: '100 g' },
    { code: '8901063090234', product_name: 'Parle Monaco', brands: 'Parle', quantity: '2 packets' },
    { code: '5000000000017', product_name: 'Slow Roast Coffee', brands: 'Kaapi', quantity: '200 g' },
  ],
  beauty: [{ code: '8901030123456', product_name: 'Sandal Soap', brands: 'Mysore', quantity: '125 g', image_url: 'http://insecure.example/x.jpg' }],
};
const SLOW_MS = 2500;

interface StandIn {
  base: string;
  // The search terms asked for, in order, from both databases.
  terms: string[];
  close: () => Promise<void>;
}

async function startStandIn(): Promise<StandIn> {
  const terms: string[] = [];
  const answer = (res: ServerResponse, body: unknown) => {
    res.writeHead(200, { 'Content-Type': 'application/json' });
    res.end(JSON.stringify(body));
  };
  const server: Server = createServer((req: IncomingMessage, res: ServerResponse) => {
    const url = new URL(req.url ?? '/', 'http://stand-in');
    const [, source, ...rest] = url.pathname.split('/');
    const shelf = SHELVES[source ?? ''] ?? [];
    const path = `/${rest.join('/')}`;
    if (path === '/cgi/search.pl') {
      const term = (url.searchParams.get('search_terms') ?? '').toLowerCase();
      terms.push(term);
      const products = shelf.filter((p) => p.product_name.toLowerCase().includes(term));
      const send = () => answer(res, { count: products.length, products });
      if (term.startsWith('slow')) setTimeout(send, SLOW_MS);
      else send();
      return;
    }
    const m = /^\/api\/v2\/product\/(\d+)\.json$/.exec(path);
    if (m) {
      const product = shelf.find((p) => p.code === m[1]);
      answer(res, product ? { status: 1, product } : { status: 0, status_verbose: 'product not found' });
      return;
    }
    res.writeHead(404);
    res.end();
  });
  await new Promise<void>((ok) => server.listen(0, '127.0.0.1', ok));
  const port = (server.address() as AddressInfo).port;
  return {
    base: `http://127.0.0.1:${port}`,
    terms,
    close: () => new Promise<void>((ok) => server.close(() => ok())),
  };
}

async function openNewItemForm(page: Page, at: Running): Promise<Locator> {
  await openVault(at);
  await openAppAt(page, at, '/inventory');
  await page.getByTestId('iv-add').click();
  const form = page.getByTestId('ed-dialog');
  await expect(form.getByRole('heading', { name: 'Add item' })).toBeVisible();
  return form;
}

const NO_MATCH = 'No match, or no connection just now — type the name below and add it yourself.';

test.describe('with the databases answering', () => {
  let standIn: StandIn;
  let own: Running;

  test.beforeAll(async () => {
    standIn = await startStandIn();
    own = await startBrisko({
      env: { BRISKO_CATALOGUE_FOOD_URL: `${standIn.base}/food`, BRISKO_CATALOGUE_BEAUTY_URL: `${standIn.base}/beauty/` },
    });
  });

  test.afterAll(async () => {
    await own?.stop();
    await standIn?.close();
  });

  test('a name search lists the products, and picking one fills the form', async ({ page }) => {
    const form = await openNewItemForm(page, own);
    const find = form.getByTestId('ed-find-input');
    standIn.terms.length = 0;
    // Typed letter by letter, quicker than the pause: one search, for the whole word.
    await find.pressSequentially('parle', { delay: 40 });
    const hits = form.getByTestId('ed-find-hit');
    await expect(hits).toHaveCount(2);
    await expect(hits.first()).toContainText('Parle-G Gold Biscuits');
    expect(standIn.terms.every((t) => t === 'parle')).toBe(true);

    await hits.filter({ hasText: 'Parle-G Gold Biscuits' }).click();
    await expect(form.getByTestId('ed-name')).toHaveValue('Parle-G Gold Biscuits');
    await expect(form.getByTestId('ed-barcode')).toHaveValue('8901063010123');
    await expect(form.getByTestId('ed-category')).toHaveValue('Parle');
    // "100 g" is weighed: kilograms to 3 places.
    await expect(form.getByTestId('ed-unit')).toHaveValue('kg');
    await expect(form.getByTestId('ed-precision')).toHaveValue('3');
    // With no other items to go by there is no price to suggest.
    await expect(form.getByTestId('ed-price')).toHaveValue('');
    await expect(form.getByTestId('ed-find-hits')).toHaveCount(0);
  });

  test('eight digits or more are looked up as a barcode; one letter asks nothing', async ({ page }) => {
    const form = await openNewItemForm(page, own);
    const find = form.getByTestId('ed-find-input');
    await find.fill('8901030123456');
    const hits = form.getByTestId('ed-find-hit');
    await expect(hits).toHaveCount(1);
    await expect(hits).toContainText('Sandal Soap');
    await expect(hits).toContainText('Beauty');

    standIn.terms.length = 0;
    await find.fill('p');
    await expect(hits).toHaveCount(0);
    await expect(form.getByTestId('ed-find-note')).toHaveCount(0);
    await page.waitForTimeout(600);
    expect(standIn.terms).toEqual([]);

    await find.fill('8901030999999');
    await expect(form.getByTestId('ed-find-note')).toHaveText(NO_MATCH);
  });

  test('only the answer to the latest text is shown, even when an earlier one comes later', async ({ page }) => {
    const form = await openNewItemForm(page, own);
    const find = form.getByTestId('ed-find-input');
    await find.fill('slow roast');
    await expect(form.getByTestId('ed-find-note')).toHaveText('Looking for products…');
    // Let the slow search go out, then change the text.
    await page.waitForTimeout(700);
    await find.fill('monaco');
    const hits = form.getByTestId('ed-find-hit');
    await expect(hits).toHaveCount(1);
    await expect(hits).toContainText('Parle Monaco');
    // The slow answer arrives meanwhile and is dropped.
    await page.waitForTimeout(SLOW_MS);
    await expect(hits).toHaveCount(1);
    await expect(form.getByText('Slow Roast Coffee')).toHaveCount(0);
  });
});

test('with no connection the field says so quietly, with no error', async ({ page }) => {
  const own = await startBrisko({
    env: { BRISKO_CATALOGUE_FOOD_URL: 'http://127.0.0.1:1', BRISKO_CATALOGUE_BEAUTY_URL: 'http://127.0.0.1:1' },
  });
  try {
    const form = await openNewItemForm(page, own);
    await form.getByTestId('ed-find-input').fill('toor dal');
    await expect(form.getByTestId('ed-find-note')).toHaveText(NO_MATCH);
    await form.getByTestId('ed-find-input').fill('8901063010123');
    await expect(form.getByTestId('ed-find-note')).toHaveText(NO_MATCH);
    await expect(form.getByTestId('ed-error')).toHaveCount(0);
    await expect(form.getByRole('alert')).toHaveCount(0);
    await expect(page.getByRole('alertdialog')).toHaveCount(0);
    // The form still works by hand.
    await form.getByTestId('ed-name').fill('Toor Dal');
    await expect(form.getByTestId('ed-name')).toHaveValue('Toor Dal');
  } finally {
    await own.stop();
  }
});
