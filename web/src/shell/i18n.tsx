// The current language and its texts. The language is a preference of this
// device that the core keeps (key "tandora.lang" in the device database), so
// it survives a restart in the window and a plain browser alike; the table
// comes from the core once per language (English filled in where the
// language lacks a text). Switching the language re-renders every screen at
// once without reloading anything else, and a switch made in another window
// arrives through the event stream.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';

import { call, currentConnection, errorText, onConnectionChange, onFieldsChange } from '../lib/api';
import type { LangCode, TextParams, TextTable } from '../lib/contract/index.gen';
import { dateTime } from '../lib/format';
import { localUnit, localUnits, lookup, showTexts, type Said } from '../lib/text';

const CODES: readonly LangCode[] = ['en', 'hi', 'bn', 'mr'];

// An instant the core put into a text's values (an ISO time stamp) is written
// as a date and time in the language on screen.
const INSTANT = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$/;

function withLocalInstants(params: TextParams | undefined, lang: LangCode): TextParams | undefined {
  if (!params) return params;
  const out: Record<string, string | number> = {};
  for (const [name, value] of Object.entries(params)) out[name] = typeof value === 'string' && INSTANT.test(value) ? dateTime(value, lang) : value;
  return out;
}

function asLang(value: unknown): LangCode {
  return CODES.find((c) => c === value) ?? 'en';
}

export type Translate = (key: string, params?: TextParams) => string;
// A sentence the core names by its catalogue text, else its English sentence.
export type Say = (said: Said | null | undefined, english: string) => string;

interface I18n {
  lang: LangCode;
  t: Translate;
  say: Say;
  // A quantity the core wrote ("4 box + 20 pcs"), with its units in the language.
  qty: (text: string) => string;
  // A unit's short name the core wrote ("pcs"), in the language.
  unit: (short: string) => string;
  // Keeps the language on this device and shows it; rejects with the core's sentence.
  setLang: (lang: LangCode) => Promise<void>;
}

const I18nContext = createContext<I18n | null>(null);

interface Props {
  // Shown until the first table arrives, and with the reason when it cannot.
  fallback: (error: string | null) => ReactNode;
  children: ReactNode;
}

interface Shown {
  lang: LangCode;
  table: TextTable;
}

export function I18nProvider({ fallback, children }: Props) {
  const [shown, setShown] = useState<Shown | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);
  const tables = useRef(new Map<LangCode, TextTable>());
  const latest = useRef(0);

  // Shows `code` once its table is here; only the newest request wins.
  const show = useCallback(async (code: LangCode) => {
    const ticket = ++latest.current;
    let table = tables.current.get(code);
    if (!table) {
      table = await call('texts', code);
      tables.current.set(code, table);
    }
    if (ticket !== latest.current) return;
    setShown({ lang: code, table });
    setError(null);
  }, []);

  const readLang = useCallback(async () => {
    const st = await call('getState', ['lang']);
    await show(asLang(st.lang));
  }, [show]);

  useEffect(() => {
    readLang().catch((err: unknown) => setError(errorText(err)));
  }, [readLang, attempt]);

  // Another window (or the appearance screen of this one) changed the language.
  useEffect(
    () =>
      onFieldsChange(['devicePrefs', 'lang'], () => {
        readLang().catch(() => undefined);
      }),
    [readLang],
  );

  // A first load that failed is tried again when the core answers again.
  useEffect(() => {
    if (shown || !error) return undefined;
    const retry = () => setAttempt((n) => n + 1);
    const timer = window.setInterval(retry, 3000);
    const off = onConnectionChange(() => {
      if (currentConnection() === 'ok') retry();
    });
    return () => {
      window.clearInterval(timer);
      off();
    };
  }, [shown, error]);

  const setLang = useCallback(
    async (next: LangCode) => {
      const kept = await call('setLang', next);
      await show(asLang(kept));
    },
    [show],
  );

  const value = useMemo<I18n | null>(() => {
    if (!shown) return null;
    const { lang, table } = shown;
    const has = (key: string) => Object.prototype.hasOwnProperty.call(table, key);
    return {
      lang,
      setLang,
      t: (key, params) => lookup(table, key, withLocalInstants(params, lang)),
      say: (said, english) =>
        said && has(said.key) ? lookup(table, said.key, withLocalInstants(said.params, lang)) : localUnits(table, english),
      qty: (text) => localUnits(table, text),
      unit: (short) => localUnit(table, short),
    };
  }, [shown, setLang]);

  const lang = shown?.lang;
  useEffect(() => {
    if (lang) document.documentElement.lang = lang;
  }, [lang]);
  // Refusals are said outside components, in the language on screen.
  const table = shown?.table;
  useEffect(() => {
    if (table) showTexts(table);
  }, [table]);

  if (!value) return <>{fallback(error)}</>;
  return <I18nContext.Provider value={value}>{children}</I18nContext.Provider>;
}

function useI18n(): I18n {
  const ctx = useContext(I18nContext);
  if (!ctx) throw new Error('useT is used outside I18nProvider');
  return ctx;
}

// The lookup bound to the current language.
export function useT(): Translate {
  return useI18n().t;
}

// Sentences the core names by catalogue text, and quantities it wrote, in the current language.
export function useSay(): Pick<I18n, 'say' | 'qty' | 'unit'> {
  const { say, qty, unit } = useI18n();
  return { say, qty, unit };
}

export function useLang(): [LangCode, (lang: LangCode) => Promise<void>] {
  const { lang, setLang } = useI18n();
  return [lang, setLang];
}
