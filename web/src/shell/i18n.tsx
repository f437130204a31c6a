// The current language and its texts. The table comes from the core once per
// language (English filled in where the language lacks a text); switching
// the language re-renders every screen without reloading anything else.
import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';

import { call, errorText, onConnectionChange, currentConnection, type LangCode, type TextParams, type TextTable } from '../lib/api';
import { lookup } from '../lib/text';

const LANG_KEY = 'tandora.lang';
const CODES: readonly LangCode[] = ['en', 'hi', 'bn', 'mr'];

function readLang(): LangCode {
  try {
    const saved = window.localStorage.getItem(LANG_KEY);
    return CODES.find((c) => c === saved) ?? 'en';
  } catch {
    return 'en';
  }
}

export type Translate = (key: string, params?: TextParams) => string;

interface I18n {
  lang: LangCode;
  t: Translate;
  setLang: (lang: LangCode) => void;
}

const I18nContext = createContext<I18n | null>(null);

interface Props {
  // Shown until the first table arrives, and with the reason when it cannot.
  fallback: (error: string | null) => ReactNode;
  children: ReactNode;
}

export function I18nProvider({ fallback, children }: Props) {
  const [lang, setLangState] = useState<LangCode>(readLang);
  const [table, setTable] = useState<TextTable | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);

  useEffect(() => {
    let live = true;
    call('texts', lang).then(
      (t) => {
        if (!live) return;
        setTable(t);
        setError(null);
      },
      (err: unknown) => {
        if (live) setError(errorText(err));
      },
    );
    return () => {
      live = false;
    };
  }, [lang, attempt]);

  // A first load that failed is tried again when the core answers again.
  useEffect(() => {
    if (table || !error) return undefined;
    const retry = () => setAttempt((n) => n + 1);
    const timer = window.setInterval(retry, 3000);
    const off = onConnectionChange(() => {
      if (currentConnection() === 'ok') retry();
    });
    return () => {
      window.clearInterval(timer);
      off();
    };
  }, [table, error]);

  const setLang = useCallback((next: LangCode) => {
    try {
      window.localStorage.setItem(LANG_KEY, next);
    } catch {
      // The choice then lasts for this visit only.
    }
    setLangState(next);
  }, []);

  const value = useMemo<I18n | null>(() => {
    if (!table) return null;
    return { lang, setLang, t: (key, params) => lookup(table, key, params) };
  }, [lang, setLang, table]);

  useEffect(() => {
    document.documentElement.lang = lang;
  }, [lang]);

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

export function useLang(): [LangCode, (lang: LangCode) => void] {
  const { lang, setLang } = useI18n();
  return [lang, setLang];
}
