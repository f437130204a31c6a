import './audit.css';

import { Download, History, RefreshCw } from 'lucide-react';
import { useCallback, useState } from 'react';

import { call, errorText, fieldsFollowedBy } from '../../lib/api';
import { saveFile } from '../../lib/download';
import { useCoreQuery } from '../../lib/useCore';
import { dateTime } from '../../lib/format';
import { useLang, useT } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { EmptyState } from '../../ui/EmptyState';
import { PageHeader } from '../../ui/PageHeader';
import { Tiles } from '../../ui/Tiles';
import { Toast } from '../../ui/Toast';
import { AuditEntryRow } from './AuditEntryRow';
import { AuditFilters } from './AuditFilters';
import { PAGE_STEP, START_FILTER, toCoreFilter, type AuditScreenFilter } from './model';

// "Activity & audit logs": the business's audit entries as the core lists
// them for the chosen filters, with figures, tracing, undo and the CSV.
export function AuditScreen() {
  const t = useT();
  const [lang] = useLang();
  const [filter, setFilter] = useState<AuditScreenFilter>(START_FILTER);
  const [openId, setOpenId] = useState<string | null>(null);
  const [reload, setReload] = useState(0);
  const [note, setNote] = useState<{ text: string; n: number } | null>(null);
  const say = useCallback((text: string) => setNote((old) => ({ text, n: (old?.n ?? 0) + 1 })), []);
  const clearNote = useCallback(() => setNote(null), []);

  const coreFilter = toCoreFilter(filter);
  const view = useCoreQuery(
    () => call('auditView', coreFilter),
    [JSON.stringify(coreFilter), reload],
    fieldsFollowedBy('auditView'),
  );
  const data = view.data;

  // A new filter starts again at the first page.
  const change = (patch: Partial<AuditScreenFilter>) => setFilter((f) => ({ ...f, ...patch, limit: PAGE_STEP }));
  const reset = () => setFilter(START_FILTER);

  const exportCsv = async () => {
    try {
      const csv = await call('auditCsv', { ...coreFilter, limit: undefined });
      const saved = await saveFile(csv.fileName, csv.text, csv.mime);
      say(saved.savedTo ? t('aud_exported_to', { path: saved.savedTo }) : t('aud_exported_browser', { name: csv.fileName }));
    } catch (err: unknown) {
      say(errorText(err));
    }
  };

  return (
    <section className="page audit" aria-labelledby="aud-title">
      <PageHeader title={t('aud_title')} titleId="aud-title" sub={t('aud_sub')}>
        <Button variant="ghost" icon={<RefreshCw size={16} aria-hidden="true" />} onClick={() => setReload((n) => n + 1)}>
          {t('aud_refresh')}
        </Button>
        <Button
          variant="primary"
          icon={<Download size={16} aria-hidden="true" />}
          onClick={() => void exportCsv()}
          disabled={!data || data.total === 0}
          data-testid="aud-export"
        >
          {t('aud_export')}
        </Button>
      </PageHeader>

      <Tiles
        label={t('aud_figures')}
        testId="aud-fig"
        items={[
          { key: 'total', label: t('aud_fig_total'), value: data?.figures.totalEvents },
          { key: 'actors', label: t('aud_fig_actors'), value: data?.figures.activeActors },
          { key: 'security', label: t('aud_fig_security'), value: data?.figures.security },
          { key: 'flagged', label: t('aud_fig_flagged'), value: data?.figures.flagged, danger: (data?.figures.flagged ?? 0) > 0 },
        ]}
      />

      <AuditFilters t={t} filter={filter} filterCount={data?.filterCount ?? 0} onChange={change} onReset={reset} />

      {view.error && (
        <p className="field-error" role="alert">
          {view.error}
        </p>
      )}

      <div className="panel aud-ledger">
        <h2 className="aud-ledger-title" data-testid="aud-ledger-title">
          {t('aud_ledger', { n: data?.total ?? 0 })}
        </h2>
        {data?.removed && (
          <p className="muted aud-removed" data-testid="aud-removed">
            {t('aud_removed', { n: data.removed.count, when: dateTime(data.removed.until, lang) })}
          </p>
        )}
        {!data && view.loading && <p className="muted">{t('aud_loading')}</p>}
        {data && data.total === 0 && (
          <EmptyState title={t('aud_empty')} hint={t('aud_empty_hint')} icon={<History size={22} />} testId="aud-empty">
            <Button onClick={reset}>{t('aud_clear_all')}</Button>
          </EmptyState>
        )}
        {data && data.total > 0 && (
          <ul className="aud-list" data-testid="aud-list">
            {data.entries.map((e) => (
              <AuditEntryRow
                key={e.id}
                t={t}
                entry={e}
                open={openId === e.id}
                onToggle={() => setOpenId((o) => (o === e.id ? null : e.id))}
                onTrace={(trace) => change({ trace })}
                say={say}
              />
            ))}
          </ul>
        )}
        {data?.hasMore && (
          <Button
            className="aud-more"
            onClick={() => setFilter((f) => ({ ...f, limit: f.limit + PAGE_STEP }))}
            data-testid="aud-more"
          >
            {t('aud_show_more', { shown: data.shown, total: data.total })}
          </Button>
        )}
      </div>
      <Toast message={note?.text ?? null} stamp={note?.n} onDone={clearNote} />
    </section>
  );
}
