// Dates and times as a screen writes them: in the reader's language, with
// Latin digits and the 24-hour clock in every language (resources/texts/
// GLOSSARY.md), so no "am"/"pm" stands beside Hindi, Bengali or Marathi.
import type { LangCode } from './contract/index.gen';

function formatter(lang: LangCode, options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  return new Intl.DateTimeFormat(`${lang}-IN`, { numberingSystem: 'latn', hourCycle: 'h23', ...options });
}

function asDate(iso: string): Date | null {
  const d = new Date(iso);
  return Number.isNaN(d.getTime()) ? null : d;
}

// "14:05": the time of day of an instant; an unreadable one comes back as it is.
export function clockTime(iso: string, lang: LangCode): string {
  const d = asDate(iso);
  return d ? formatter(lang, { hour: '2-digit', minute: '2-digit' }).format(d) : iso;
}

// "15 दिस॰ 2026, 14:05:09": day, month, year and time of an instant.
export function dateTime(iso: string, lang: LangCode): string {
  const d = asDate(iso);
  return d
    ? formatter(lang, { day: '2-digit', month: 'short', year: 'numeric', hour: '2-digit', minute: '2-digit', second: '2-digit' }).format(d)
    : iso;
}

// "5 Jan 2026": a calendar date (YYYY-MM-DD) read as that day wherever the
// machine is; "—" when empty, and an unreadable one comes back as it is.
export function calendarDate(ymd: string, lang: LangCode): string {
  if (!ymd) return '—';
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(ymd);
  if (!m) return ymd;
  const d = new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3])));
  return formatter(lang, { day: 'numeric', month: 'short', year: 'numeric', timeZone: 'UTC' }).format(d);
}
