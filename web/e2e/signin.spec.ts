// Signing in to the Brisko service from the owner's side, against the real
// service on loopback: sign up and type the mailed code, log out and log in
// again on the now trusted device, the refusals the screen says (a wrong
// password, a 5-character password refused before anything is sent),
// "Wrong email? Change it", an identity token that ran out and one the
// service revoked. Each test runs its own program (a new device) pointed at
// the service.
import { expect, test, type Page } from '@playwright/test';

import { finishWizard, picturesInBothLooks, settled, type Target } from './app';
import { startBrisko, startService, type Running, type RunningService } from './harness';

const PASSWORD = 'chai-1234';

let service: RunningService;
let own: Running;
test.beforeAll(async () => {
  service = await startService();
});
test.afterAll(async () => {
  await service.stop();
});
test.afterEach(async () => {
  await own?.stop();
});

// A new device: a program of its own on a fresh data folder, pointed at `at`.
async function newDevice(page: Page, at: RunningService = service): Promise<Target> {
  own = await startBrisko({ env: { BRISKO_API_BASE: at.base } });
  await page.goto(`${own.origin}/#token=${own.token}`);
  return own;
}

const heading = (page: Page) => page.getByRole('heading', { level: 1 });
const signInError = (page: Page) => page.getByTestId('signin-error');

// The code in the latest code mail to `email`.
function mailedCode(at: RunningService, email: string): string {
  const mail = at.mails().filter((m) => m.to === email && /code: \d{6}/.test(m.subject)).pop();
  if (!mail) throw new Error(`No code was mailed to ${email}.`);
  return /code: (\d{6})/.exec(mail.subject)![1]!;
}

async function signUp(page: Page, name: string, email: string, password = PASSWORD): Promise<void> {
  await expect(heading(page)).toHaveText('Sign up to use Brisko on any device.');
  await page.getByLabel('Your name').fill(name);
  await page.getByLabel('Email').fill(email);
  await page.getByLabel('Password', { exact: true }).fill(password);
  await page.getByRole('button', { name: 'Create account' }).click();
}

async function logIn(page: Page, email: string, password = PASSWORD): Promise<void> {
  await page.getByRole('tab', { name: 'Log in' }).click();
  await expect(heading(page)).toHaveText('Log in to use Brisko on any device.');
  await page.getByLabel('Email').fill(email);
  await page.getByLabel('Password', { exact: true }).fill(password);
  await page.getByTestId('signin-submit').click();
}

async function typeMailedCode(page: Page, at: RunningService, email: string): Promise<void> {
  await expect(heading(page)).toHaveText('Verify your email');
  await expect(page.getByText(`We sent a 6-digit code to ${email}. Enter it below.`)).toBeVisible();
  await page.getByLabel('6-digit code').fill(mailedCode(at, email));
  await page.getByRole('button', { name: 'Verify' }).click();
}

// From the vault set-up to the home screen of a named business.
async function setUpBusiness(page: Page, bizName: string): Promise<void> {
  await expect(heading(page)).toHaveText('Set up your vault');
  await page.getByLabel('Choose a PIN').fill('123456');
  await page.getByLabel('Confirm PIN').fill('123456');
  await page.getByRole('button', { name: 'Create secure vault' }).click();
  await finishWizard(page, { bizName });
  await expect(heading(page)).toHaveText('Home');
}

async function openStaffAndAccess(page: Page): Promise<void> {
  await page.getByRole('link', { name: 'Settings' }).first().click();
  await page.getByRole('link', { name: /Staff & access/ }).click();
  await expect(heading(page)).toHaveText('Staff & access');
}

test('a new owner signs up with the mailed code, logs out, and logs in again on this device without one', async ({
  page,
}, info) => {
  const email = 'asha@example.in';
  await newDevice(page);
  await expect(page.getByText('Min 6 characters')).toBeVisible();
  // Show/hide password.
  await page.getByLabel('Password', { exact: true }).fill(PASSWORD);
  await page.getByRole('button', { name: 'Show password' }).click();
  await expect(page.getByLabel('Password', { exact: true })).toHaveAttribute('type', 'text');
  await page.getByRole('button', { name: 'Hide password' }).click();
  await expect(page.getByLabel('Password', { exact: true })).toHaveAttribute('type', 'password');
  await signUp(page, 'Asha Traders', email);

  // The code: a wrong one is refused, the mailed one passes.
  await expect(heading(page)).toHaveText('Verify your email');
  await page.getByLabel('6-digit code').fill('12345');
  await page.getByRole('button', { name: 'Verify' }).click();
  await expect(page.getByText('Enter the 6-digit code.')).toBeVisible();
  await typeMailedCode(page, service, email);
  await setUpBusiness(page, 'Asha Traders');

  // The account card, and "Log out" with its question.
  await openStaffAndAccess(page);
  const card = page.getByTestId('account-card');
  await expect(card.getByText('Signed in')).toBeVisible();
  await expect(card.getByText('asha@example.in')).toBeVisible();
  await picturesInBothLooks(page, info, own, 'account');
  await card.getByRole('button', { name: 'Log out' }).click();
  const ask = page.getByTestId('account-logout-confirm');
  await expect(ask.getByText('Log out of Brisko?')).toBeVisible();
  await expect(ask.getByText(`You will be signed out of ${email} on this device`)).toBeVisible();
  await ask.getByRole('button', { name: 'Stay signed in' }).click();
  await expect(ask).toHaveCount(0);
  await card.getByRole('button', { name: 'Log out' }).click();
  await page.getByTestId('account-logout-yes').click();
  await expect(heading(page)).toHaveText('Sign up to use Brisko on any device.');

  // Back in: a wrong password is said; the right one opens the lock screen
  // with no code asked, since this device passed it for the account.
  const mailsBefore = service.mails().length;
  await logIn(page, email, 'chai-9999');
  await expect(signInError(page)).toHaveText('Email or password is wrong.');
  await logIn(page, email);
  await expect(heading(page)).toHaveText('Welcome back');
  expect(service.mails().length).toBe(mailsBefore);
  await page.getByLabel('Owner PIN').fill('123456');
  await page.getByRole('button', { name: 'Unlock', exact: true }).click();
  await expect(heading(page)).toHaveText('Home');
});

test('the sign-in screen: refusals it says, a 5-character password refused before anything is sent, and signing up again logs in', async ({
  page,
}, info) => {
  const email = 'ravi@example.in';
  await newDevice(page);
  await picturesInBothLooks(page, info, own, 'signin');
  await page.setViewportSize({ width: 420, height: 860 });
  await picturesInBothLooks(page, info, own, 'signin-narrow');
  await page.setViewportSize({ width: 1280, height: 860 });

  const before = service.requests();
  const refusals = [
    { name: 'Ravi', email, password: 'chai1', says: 'Enter a valid email + 6-character password.' },
    { name: 'Ravi', email: 'ravi@example', password: PASSWORD, says: 'Enter a valid email + 6-character password.' },
    { name: 'R', email, password: PASSWORD, says: 'Please enter your name.' },
  ];
  for (const r of refusals) {
    await page.getByLabel('Your name').fill(r.name);
    await page.getByLabel('Email').fill(r.email);
    await page.getByLabel('Password', { exact: true }).fill(r.password);
    await page.getByRole('button', { name: 'Create account' }).click();
    await expect(signInError(page)).toHaveText(r.says);
  }
  await logIn(page, email, 'chai1');
  await expect(signInError(page)).toHaveText('Enter a valid email + 6-character password.');
  // None of them reached the service.
  expect(service.requests()).toBe(before);

  // "Forgot password?": an address is needed, then the link goes out.
  await page.getByRole('button', { name: 'Forgot password?' }).click();
  await expect(heading(page)).toHaveText('Reset your password');
  await page.getByLabel('Email').fill('ravi');
  await page.getByRole('button', { name: 'Send reset link' }).click();
  await expect(signInError(page)).toHaveText('Enter the email you signed up with.');
  await page.getByRole('button', { name: 'Back to sign in' }).click();

  // An account, then a sign-up again with the same e-mail: the right
  // password logs in, another one is told the address is taken.
  await page.getByRole('tab', { name: 'Sign up' }).click();
  await signUp(page, 'Ravi Stores', email);
  await typeMailedCode(page, service, email);
  await expect(heading(page)).toHaveText('Set up your vault');
  await own.stop();
  await newDevice(page);
  await signUp(page, 'Ravi Stores', email, 'other-password');
  await expect(signInError(page)).toHaveText('That email already has an account. Log in instead.');
  await signUp(page, 'Ravi Stores', email);
  // A new device of the account: it is asked for a code of its own.
  await typeMailedCode(page, service, email);
  await expect(heading(page)).toHaveText('Set up your vault');
});

test('the language can be chosen at the foot of the sign-in screen, before any settings can be reached', async ({ page }) => {
  await newDevice(page);
  await expect(heading(page)).toHaveText('Sign up to use Brisko on any device.');
  const select = page.getByTestId('language-select');
  await select.selectOption('hi');
  await expect(heading(page)).toHaveText('किसी भी डिवाइस पर Brisko चलाने के लिए साइन अप करें।');
  await select.selectOption('en');
  await expect(heading(page)).toHaveText('Sign up to use Brisko on any device.');
});

test('"Wrong email? Change it" deletes the account just made', async ({ page }, info) => {
  await newDevice(page);
  await signUp(page, 'Meena', 'meena@exmaple.in');
  await expect(heading(page)).toHaveText('Verify your email');
  await expect(page.getByText('We sent a 6-digit code to meena@exmaple.in. Enter it below.')).toBeVisible();
  await settled(page);
  await picturesInBothLooks(page, info, own, 'verify');
  await page.getByRole('button', { name: 'Wrong email? Change it' }).click();
  await expect(heading(page)).toHaveText('Sign up to use Brisko on any device.');
  // The mistyped address has no account any more, and is free to sign up again.
  await logIn(page, 'meena@exmaple.in');
  await expect(signInError(page)).toHaveText('Email or password is wrong.');
  await page.getByRole('tab', { name: 'Sign up' }).click();
  await signUp(page, 'Meena', 'meena@exmaple.in');
  await expect(heading(page)).toHaveText('Verify your email');
});

test('an identity token that ran out is refreshed unseen; a session ended elsewhere locks and signs out with "Session expired"', async ({
  page,
}) => {
  // Tokens of one second: every call the program makes needs a fresh one.
  const shortLived = await startService({ tokenSeconds: 1 });
  try {
    const email = 'kiran@example.in';
    await newDevice(page, shortLived);
    await signUp(page, 'Kiran', email);
    await typeMailedCode(page, shortLived, email);
    await setUpBusiness(page, 'Kiran Agencies');
    await page.waitForTimeout(1500);
    // The website card asks the service for the business's keys with the
    // account's token, which ran out long ago.
    await openStaffAndAccess(page);
    await expect(page.getByText('No connection keys for this business yet.')).toBeVisible();
    await expect(page.getByTestId('account-card').getByText('Signed in')).toBeVisible();

    // The password is changed from the reset link: every session of the account ends.
    const reset = await fetch(`${shortLived.base}/api/auth/reset`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ email }),
    });
    expect(reset.status).toBe(200);
    const link = /\/reset\?token=([A-Za-z0-9_-]+)/.exec(shortLived.mails().pop()!.text)![1]!;
    const changed = await fetch(`${shortLived.base}/api/auth/reset/complete`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ token: link, password: 'new-chai-1234' }),
    });
    expect(changed.status).toBe(200);
    // Opening the page again calls the service, which refuses the session:
    // the device is signed out and told why.
    await page.getByRole('link', { name: 'Home' }).first().click();
    await page.getByRole('link', { name: 'Settings' }).first().click();
    await page.getByRole('link', { name: /Staff & access/ }).click();
    await expect(signInError(page)).toHaveText('Session expired — sign in again.');
    await expect(heading(page)).toHaveText('Log in to use Brisko on any device.');
    await page.getByLabel('Email').fill(email);
    await page.getByLabel('Password', { exact: true }).fill('new-chai-1234');
    await page.getByTestId('signin-submit').click();
    await expect(heading(page)).toHaveText('Welcome back');
  } finally {
    await own.stop();
    await shortLived.stop();
  }
});
