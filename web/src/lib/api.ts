// The only way a screen reaches the Brisko core.
//
// Every figure a screen shows comes from an operation of the core, called
// over the loopback bridge: POST /api/call with {"op", "args"} answers
// {"ok": true, "result"} or {"ok": false, "error": "<English sentence>"}.
// The event stream /api/events says which top-level fields changed after
// each store change, so a screen re-reads only what it shows.
//
// The access token arrives once in the address fragment (#token=...); it is
// moved to session storage and taken out of the address bar at load.

// The operations, their argument and answer types and their policies are
// generated from the core's registry into ./contract (never typed here).
import { OP_POLICIES, REFUSALS, type OpName, type Ops, type TextParams } from './contract/index.gen';
import { sayShown, type Said } from './text';

export type { OpName, Ops } from './contract/index.gen';

// ---- Connection state ----------------------------------------------------------

// ok: the core answers. unreachable: no answer (the program is closed or
// starting). denied: the core refused this page's key. no-key: the page was
// opened without a key.
export type Connection = 'ok' | 'unreachable' | 'denied' | 'no-key';

let connection: Connection = 'ok';
const connectionListeners = new Set<() => void>();

function setConnection(next: Connection): void {
  if (next === connection) return;
  connection = next;
  for (const fn of connectionListeners) fn();
}

export function currentConnection(): Connection {
  return connection;
}

export function onConnectionChange(fn: () => void): () => void {
  connectionListeners.add(fn);
  return () => connectionListeners.delete(fn);
}

// Why a call did not give a result: the core's own sentence (refused), with
// its catalogue text when the core names one, or a transport fault that the
// frame shows as a banner.
export class CoreError extends Error {
  readonly kind: 'refused' | Exclude<Connection, 'ok'>;
  readonly said: Said | null;
  constructor(kind: CoreError['kind'], message: string, said: Said | null = null) {
    super(message);
    this.name = 'CoreError';
    this.kind = kind;
    this.said = said;
  }
}

// ---- The access token ------------------------------------------------------------

const TOKEN_KEY = 'tandora.token';

function readSession(): string | null {
  try {
    return window.sessionStorage.getItem(TOKEN_KEY);
  } catch {
    return null;
  }
}

// Moves "#token=..." from the address into session storage and drops it from
// the address bar (and from history), keeping the rest of the address.
export function adoptTokenFromAddress(): void {
  const hash = window.location.hash.replace(/^#/, '');
  if (!hash) return;
  const params = new URLSearchParams(hash);
  const fromAddress = params.get('token');
  if (!fromAddress) return;
  try {
    window.sessionStorage.setItem(TOKEN_KEY, fromAddress);
  } catch {
    memoryToken = fromAddress;
  }
  params.delete('token');
  if (params.get('window') === '1') {
    try {
      window.sessionStorage.setItem(WINDOW_KEY, '1');
    } catch {
      memoryInWindow = true;
    }
  }
  params.delete('window');
  const rest = params.toString();
  const url = window.location.pathname + window.location.search + (rest ? `#${rest}` : '');
  window.history.replaceState(window.history.state, '', url);
}

// Used only when the browser refuses session storage.
let memoryToken: string | null = null;
let memoryInWindow = false;

const WINDOW_KEY = 'brisko.window';

// Whether the page runs in the program's own window (rather than a browser
// pointed at the same address).
export function inAppWindow(): boolean {
  try {
    return window.sessionStorage.getItem(WINDOW_KEY) === '1' || memoryInWindow;
  } catch {
    return memoryInWindow;
  }
}

function token(): string | null {
  return readSession() ?? memoryToken;
}

// ---- Calls -------------------------------------------------------------------------

interface Reply {
  ok: boolean;
  result?: unknown;
  error?: string;
  key?: string;
  params?: TextParams;
}

function saidOf(reply: Reply): Said | null {
  return typeof reply.key === 'string' && reply.key ? { key: reply.key, params: reply.params ?? {} } : null;
}

function isReply(v: unknown): v is Reply {
  return typeof v === 'object' && v !== null && typeof (v as { ok?: unknown }).ok === 'boolean';
}

const NO_KEY = 'This page was opened without its access key. Open Brisko from its window, or use the address it printed when it started.';
const DENIED = 'Brisko did not accept this page’s access key (was the program restarted?). Open the address it printed when it started.';
const UNREACHABLE = 'Brisko is not reachable. Check that the program is running; this page reconnects by itself.';
const UNREADABLE = 'Brisko gave an answer this page cannot read.';

async function send<K extends OpName>(op: K, args: Ops[K]['args']): Promise<Ops[K]['result']> {
  const key = token();
  if (!key) {
    setConnection('no-key');
    throw new CoreError('no-key', NO_KEY);
  }
  let res: Response;
  try {
    res = await fetch('/api/call', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${key}` },
      body: JSON.stringify({ op, args }),
      cache: 'no-store',
    });
  } catch {
    setConnection('unreachable');
    throw new CoreError('unreachable', UNREACHABLE);
  }
  if (res.status === 401 || res.status === 403) {
    setConnection('denied');
    throw new CoreError('denied', DENIED);
  }
  let body: unknown;
  try {
    body = await res.json();
  } catch {
    if (res.status >= 500 || res.status === 404) setConnection('unreachable');
    throw new CoreError('unreachable', UNREADABLE);
  }
  if (!isReply(body)) throw new CoreError('unreachable', UNREADABLE);
  setConnection('ok');
  if (body.ok) return body.result as Ops[K]['result'];
  throw new CoreError('refused', typeof body.error === 'string' && body.error ? body.error : 'Brisko could not do that.', saidOf(body));
}

const PURE_LIMIT = 4000;
// A call with more than this much argument text is not kept: a page's
// picture sent for its PDF is megabytes and never asked for twice.
const KEPT_ARGS_LIMIT = 64 * 1024;
const pureAnswers = new Map<string, Promise<unknown>>();

// The answers of pure operations depend only on their arguments, so they are
// kept and reused: a screen that redraws asks the core once per distinct
// input. Never for operations whose arguments are secrets (typed PINs).
function keepsAnswers(op: OpName): boolean {
  const policy = OP_POLICIES[op];
  return policy.pure && !policy.secret;
}

// The top-level state fields whose change can change the answer of `op`.
export function fieldsFollowedBy(op: OpName): readonly string[] {
  return OP_POLICIES[op].reads;
}

// Calls operation `op` of the core with `args`. Resolves with its result;
// rejects with a CoreError whose message is the sentence to show.
export function call<K extends OpName>(op: K, ...args: Ops[K]['args']): Promise<Ops[K]['result']> {
  if (!keepsAnswers(op)) return send(op, args);
  const key = `${op}\u0000${JSON.stringify(args)}`;
  if (key.length > KEPT_ARGS_LIMIT) return send(op, args);
  const kept = pureAnswers.get(key);
  if (kept) return kept as Promise<Ops[K]['result']>;
  const answer = send(op, args);
  if (pureAnswers.size >= PURE_LIMIT) pureAnswers.clear();
  pureAnswers.set(key, answer);
  answer.catch(() => pureAnswers.delete(key));
  return answer;
}

// Asks the core to write what is pending while the page goes away: the
// request is allowed to outlive the page, and nobody waits for its answer.
export function callAsPageLeaves(op: 'flushSave'): void {
  const key = token();
  if (!key) return;
  try {
    void fetch('/api/call', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${key}` },
      body: JSON.stringify({ op, args: [] }),
      cache: 'no-store',
      keepalive: true,
    }).catch(() => undefined);
  } catch {
    // A page already being torn down may refuse new requests; nothing to report to.
  }
}

// Whether the core refused a call for this reason of its policies (the
// sentences are the core's, written into the contract).
export function isRefusal(err: unknown, why: keyof typeof REFUSALS): boolean {
  return err instanceof CoreError && err.kind === 'refused' && err.message === REFUSALS[why];
}

// The sentence to show for a failed call: the catalogue's text when the core
// named one, else the core's English sentence.
export function errorText(err: unknown): string {
  if (err instanceof CoreError && err.said) {
    const said = sayShown(err.said);
    if (said) return said;
  }
  if (err instanceof Error && err.message) return err.message;
  return 'Something went wrong while talking to Brisko.';
}

// ---- The event stream ----------------------------------------------------------------

type FieldListener = { fields: ReadonlySet<string> | 'all'; fn: () => void };
const fieldListeners = new Set<FieldListener>();
let source: EventSource | null = null;
let retryTimer: number | undefined;
let lostTouch = false;

function notify(changed: readonly string[] | 'all'): void {
  for (const l of [...fieldListeners]) {
    if (changed === 'all' || l.fields === 'all' || changed.some((f) => (l.fields as ReadonlySet<string>).has(f))) l.fn();
  }
}

function openStream(): void {
  const key = token();
  if (!key) {
    setConnection('no-key');
    return;
  }
  const es = new EventSource(`/api/events?token=${encodeURIComponent(key)}`);
  source = es;
  es.onopen = () => setConnection('ok');
  es.onmessage = (ev: MessageEvent<string>) => {
    let changed: unknown;
    try {
      changed = (JSON.parse(ev.data) as { changed?: unknown }).changed;
    } catch {
      return;
    }
    setConnection('ok');
    if (lostTouch) {
      // Changes made while the stream was down were not announced: re-read everything.
      lostTouch = false;
      notify('all');
    } else if (Array.isArray(changed) && changed.length) {
      notify(changed.filter((f): f is string => typeof f === 'string'));
    }
  };
  es.onerror = () => {
    lostTouch = true;
    setConnection('unreachable');
    if (es.readyState === EventSource.CLOSED) {
      // The browser gave up (a refused key or a dead server): try again shortly.
      es.close();
      if (source === es) source = null;
      window.clearTimeout(retryTimer);
      retryTimer = window.setTimeout(openStream, 3000);
    }
  };
}

// Starts listening to the core's change announcements (once per page).
export function startEvents(): void {
  if (!source) openStream();
}

// Runs `fn` whenever one of `fields` (top-level state fields) changes, or
// after the stream reconnects. Pass 'all' to hear every change.
export function onFieldsChange(fields: readonly string[] | 'all', fn: () => void): () => void {
  const l: FieldListener = { fields: fields === 'all' ? 'all' : new Set(fields), fn };
  fieldListeners.add(l);
  return () => fieldListeners.delete(l);
}

// ---- Start-up ------------------------------------------------------------------------

adoptTokenFromAddress();
