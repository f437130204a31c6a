// Starts the real program for the browser tests: builds the front end next
// to the binary when its sources are newer, starts `brisko --headless` on a
// free port with a fresh data folder, reads the address line it prints, and
// stops it (and removes the folder) at the end.
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const WEB = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const REPO = resolve(WEB, '..');
const ADDRESS_LINE = /^http:\/\/localhost:(\d+)\/#token=([0-9A-Za-z]+)$/;
const START_TIMEOUT_MS = 30_000;

export function binaryPath(): string {
  return resolve(process.env.BRISKO_BINARY ?? join(REPO, 'build', 'brisko'));
}

function newestMtime(path: string): number {
  const st = statSync(path);
  if (!st.isDirectory()) return st.mtimeMs;
  let newest = st.mtimeMs;
  for (const name of readdirSync(path)) newest = Math.max(newest, newestMtime(join(path, name)));
  return newest;
}

// Builds the front end into resources/out next to the binary unless the
// built page is newer than every source of it.
function buildFrontEnd(outDir: string): void {
  const index = join(outDir, 'index.html');
  const sources = ['src', 'index.html', 'vite.config.ts', 'package-lock.json', join('..', 'resources', 'texts')];
  const newestSource = Math.max(...sources.map((s) => newestMtime(join(WEB, s))));
  if (existsSync(index) && statSync(index).mtimeMs >= newestSource) return;
  const vite = join(WEB, 'node_modules', '.bin', 'vite');
  const r = spawnSync(vite, ['build', '--outDir', outDir, '--emptyOutDir', '--logLevel', 'warn'], {
    cwd: WEB,
    stdio: 'inherit',
  });
  if (r.status !== 0) throw new Error(`The front end did not build (vite exited with ${r.status}).`);
}

function freePort(): Promise<number> {
  return new Promise((ok, fail) => {
    const srv = createServer();
    srv.once('error', fail);
    srv.listen(0, '127.0.0.1', () => {
      const addr = srv.address();
      const port = typeof addr === 'object' && addr ? addr.port : 0;
      srv.close(() => ok(port));
    });
  });
}

export interface Running {
  url: string;
  origin: string;
  token: string;
  stop: () => Promise<void>;
}

function readAddress(child: ChildProcess, stderr: () => string): Promise<{ port: number; token: string; line: string }> {
  return new Promise((ok, fail) => {
    const timer = setTimeout(() => fail(new Error(`brisko printed no address within ${START_TIMEOUT_MS / 1000} s.\n${stderr()}`)), START_TIMEOUT_MS);
    const lines = createInterface({ input: child.stdout! });
    lines.on('line', (line) => {
      const m = ADDRESS_LINE.exec(line.trim());
      if (!m) return;
      clearTimeout(timer);
      lines.close();
      ok({ port: Number(m[1]), token: m[2]!, line: line.trim() });
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      fail(new Error(`brisko stopped before it was listening (exit ${code}).\n${stderr()}`));
    });
  });
}

export interface StartOptions {
  // Start on this data folder (to start again on the same data); the caller
  // removes it. Without it every start gets a fresh folder, removed at stop.
  dataDir?: string;
  // Extra environment for the program (for example where the product
  // databases are), on top of this process's own.
  env?: Record<string, string>;
}

// A fresh, empty folder for startBrisko({ dataDir }).
export function newDataDir(): string {
  return mkdtempSync(join(tmpdir(), 'brisko-e2e-'));
}

export function removeDataDir(dir: string): void {
  rmSync(dir, { recursive: true, force: true });
}

export async function startBrisko(options: StartOptions = {}): Promise<Running> {
  const binary = binaryPath();
  if (!existsSync(binary)) {
    throw new Error(`The program ${binary} does not exist. Build it with "make build" or point BRISKO_BINARY at it.`);
  }
  // TANDORA_STATIC_DIR, when set, is where the program reads the page from,
  // so that is where it is built.
  buildFrontEnd(process.env.TANDORA_STATIC_DIR || join(dirname(binary), 'resources', 'out'));
  const ownDir = options.dataDir === undefined;
  const dataDir = options.dataDir ?? newDataDir();
  const port = await freePort();
  const child = spawn(binary, ['--headless', '--port', String(port), '--data-dir', dataDir], {
    stdio: ['ignore', 'pipe', 'pipe'],
    // Every answer the page gets is checked against the contract it was promised.
    env: { ...process.env, ...options.env, TZ: 'Asia/Kolkata', BRISKO_CHECK_CONTRACT: '1' },
  });
  let errText = '';
  child.stderr!.on('data', (d: Buffer) => {
    errText = (errText + d.toString()).slice(-4000);
  });
  let address: { port: number; token: string; line: string };
  try {
    address = await readAddress(child, () => errText);
  } catch (err) {
    child.kill('SIGKILL');
    if (ownDir) removeDataDir(dataDir);
    throw err;
  }
  const origin = `http://localhost:${address.port}`;
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      const exited = new Promise<void>((ok) => child.once('exit', () => ok()));
      child.kill('SIGTERM');
      const killer = setTimeout(() => child.kill('SIGKILL'), 5000);
      await exited;
      clearTimeout(killer);
    }
    if (ownDir) removeDataDir(dataDir);
  };
  return { url: address.line, origin, token: address.token, stop };
}
