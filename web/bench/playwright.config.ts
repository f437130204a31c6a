import { defineConfig } from '@playwright/test';

import browserTests from '../e2e/playwright.config';

// The browser benchmarks: the browser tests' browser and settings, their own
// files (*.bench.ts, never picked up by the tests), and no shared program:
// each benchmark starts its own on the folder it is given.
export default defineConfig({
  ...browserTests,
  testDir: '.',
  testMatch: /.*\.bench\.ts$/,
  outputDir: '../node_modules/.bench-results',
  globalSetup: undefined,
  timeout: 300_000,
});
