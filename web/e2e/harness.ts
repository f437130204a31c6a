// Starts the real program for the browser tests: builds the front end next
// to the binary when its sources are newer, starts `brisko --headless` on a
// free port with a fresh data folder, reads the address line it prints, and
// stops it (and removes the folder) at the end. Starts the real Brisko
// service the same way, for the tests of signing in.
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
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

// Waits for the first line of `child`'s output that matches `pattern`.
function readFirstLine(child: ChildProcess, pattern: RegExp, what: string, stderr: () => string): Promise<RegExpExecArray> {
  return new Promise((ok, fail) => {
    const timer = setTimeout(() => fail(new Error(`${what} printed no address within ${START_TIMEOUT_MS / 1000} s.\n${stderr()}`)), START_TIMEOUT_MS);
    const lines = createInterface({ input: child.stdout! });
    lines.on('line', (line) => {
      const m = pattern.exec(line.trim());
      if (!m) return;
      clearTimeout(timer);
      lines.close();
      ok(m);
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      fail(new Error(`${what} stopped before it was listening (exit ${code}).\n${stderr()}`));
    });
  });
}

// The last few thousand characters a child wrote to its error output.
function errorTail(child: ChildProcess): () => string {
  let text = '';
  child.stderr!.on('data', (d: Buffer) => {
    text = (text + d.toString()).slice(-4000);
  });
  return () => text;
}

// Ends a child as a person closing it would (SIGTERM), killing it when it
// has not gone within 5 s.
async function stopChild(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise<void>((ok) => child.once('exit', () => ok()));
  child.kill('SIGTERM');
  const killer = setTimeout(() => child.kill('SIGKILL'), 5000);
  await exited;
  clearTimeout(killer);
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
  const stderr = errorTail(child);
  let address: RegExpExecArray;
  try {
    address = await readFirstLine(child, ADDRESS_LINE, 'brisko', stderr);
  } catch (err) {
    child.kill('SIGKILL');
    if (ownDir) removeDataDir(dataDir);
    throw err;
  }
  const origin = `http://localhost:${address[1]}`;
  const stop = async () => {
    await stopChild(child);
    if (ownDir) removeDataDir(dataDir);
  };
  return { url: address[0], origin, token: address[2]!, stop };
}

// ---- The Brisko service ------------------------------------------------------

export function serviceBinaryPath(): string {
  return resolve(process.env.BRISKO_SERVICE_BINARY ?? join(REPO, 'build', 'brisko-service'));
}

const SERVICE_LINE = /^brisko-service listening on (http:\/\/\S+)$/;

// A mail the service's stand-in sender left in its mail folder.
export interface Mail {
  to: string;
  subject: string;
  text: string;
}

export interface RunningService {
  // Where the program reaches it (BRISKO_API_BASE).
  base: string;
  dataDir: string;
  // The mails sent so far, oldest first.
  mails: () => Mail[];
  // How many requests it has answered (the lines of its request log).
  requests: () => number;
  stop: () => Promise<void>;
}

export interface ServiceOptions {
  // How long its identity tokens last (the service's default: an hour).
  tokenSeconds?: number;
}

// The real brisko-service on a free loopback port, with a fresh data folder
// and its mail folder inside it; stop() ends it and removes the folder.
export async function startService(options: ServiceOptions = {}): Promise<RunningService> {
  const binary = serviceBinaryPath();
  if (!existsSync(binary)) {
    throw new Error(`The service ${binary} does not exist. Build it with "make build" or point BRISKO_SERVICE_BINARY at it.`);
  }
  const dataDir = mkdtempSync(join(tmpdir(), 'brisko-e2e-service-'));
  const mailDir = join(dataDir, 'mail');
  const args = ['--port', '0', '--data-dir', dataDir, '--mail-dir', mailDir, '--threads', '2'];
  if (options.tokenSeconds !== undefined) args.push('--token-seconds', String(options.tokenSeconds));
  const child = spawn(binary, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  const stderr = errorTail(child);
  let line: RegExpExecArray;
  try {
    line = await readFirstLine(child, SERVICE_LINE, 'brisko-service', stderr);
  } catch (err) {
    child.kill('SIGKILL');
    removeDataDir(dataDir);
    throw err;
  }
  const mails = (): Mail[] => {
    if (!existsSync(mailDir)) return [];
    // Files are named <ms>-<n>.json; a message still being written starts with a dot.
    const order = (name: string) => name.split(/[-.]/).slice(0, 2).map(Number);
    return readdirSync(mailDir)
      .filter((n) => n.endsWith('.json') && !n.startsWith('.'))
      .sort((a, b) => {
        const [am, an] = order(a);
        const [bm, bn] = order(b);
        return am! - bm! || an! - bn!;
      })
      .map((n) => JSON.parse(readFileSync(join(mailDir, n), 'utf8')) as Mail);
  };
  const requests = () => {
    const log = join(dataDir, 'service.log');
    return existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter(Boolean).length : 0;
  };
  const stop = async () => {
    await stopChild(child);
    removeDataDir(dataDir);
  };
  return { base: line[1]!, dataDir, mails, requests, stop };
}
