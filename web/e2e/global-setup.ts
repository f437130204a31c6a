import { startBrisko } from './harness';

// One program for the whole run; the tests read where it listens from the environment.
export default async function globalSetup(): Promise<() => Promise<void>> {
  const running = await startBrisko();
  process.env.BRISKO_ORIGIN = running.origin;
  process.env.BRISKO_TOKEN = running.token;
  return running.stop;
}
