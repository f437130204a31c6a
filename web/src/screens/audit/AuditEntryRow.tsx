import { ChevronDown, Copy, GitBranch } from 'lucide-react';
import { useId } from 'react';

import type { AuditEntry, AuditRowView } from '../../lib/contract/index.gen';
import { dateTime } from '../../lib/format';
import { useLang, useSay, type Translate } from '../../shell/i18n';
import { Badge } from '../../ui/Badge';
import { Button } from '../../ui/Button';
import { DiffTable } from './DiffTable';
import { actorKey, namedKey, sourceKey } from './model';
import { UndoArea } from './UndoArea';

interface Props {
  t: Translate;
  entry: AuditEntry & { view: AuditRowView };
  open: boolean;
  onToggle: () => void;
  onTrace: (id: string) => void;
  say: (text: string) => void;
}

// One entry of the ledger: a line that opens into its details.
export function AuditEntryRow({ t, entry, open, onToggle, onTrace, say }: Props) {
  const { view } = entry;
  const bodyId = useId();
  const { say: saySaid } = useSay();
  const [lang] = useLang();
  const entityKey = namedKey('aud_entity_', entry.entityType);
  const entityName = t(entityKey) === entityKey ? entry.entityType : t(entityKey);
  const entity = entry.entityType || entry.entityId ? `${entityName} ${entry.entityId}`.trim() : t('aud_entity_none');
  // The program's own actors (the lock screen) are named by the catalogue; people by their names.
  const systemKey = namedKey('aud_system_', entry.actorId);
  const actorName = entry.actorType === 'system' && t(systemKey) !== systemKey ? t(systemKey) : entry.actorName;
  const copyId = async () => {
    try {
      await navigator.clipboard.writeText(entry.id);
      say(t('aud_copied'));
    } catch {
      // The browser refused the clipboard; the id stays on screen to copy by hand.
    }
  };
  return (
    <li className={`aud-entry${open ? ' is-open' : ''}`} data-testid="aud-entry" data-action={entry.action}>
      <button type="button" className="aud-entry-head" aria-expanded={open} aria-controls={bodyId} onClick={onToggle}>
        <span className="aud-entry-main">
          <span className="aud-entry-summary">{saySaid(view.said, view.summary)}</span>
          <span className="aud-entry-meta">
            <code className="aud-action">{entry.action}</code>
            {view.badges.failed && <Badge tone="danger">{t('aud_badge_failed')}</Badge>}
            {view.badges.denied && <Badge tone="warn">{t('aud_badge_denied')}</Badge>}
            {view.badges.undone && <Badge tone="accent">{t('aud_badge_undone')}</Badge>}
          </span>
          <span className="aud-entry-who muted">
            <span data-testid="aud-actor">{actorName}</span>
            <span aria-hidden="true"> · </span>
            <span>{t(actorKey(entry.actorType))}</span>
            <span aria-hidden="true"> · </span>
            <span>{t(sourceKey(entry.source))}</span>
            {entry.reason && (
              <>
                <span aria-hidden="true"> · </span>
                <span>{t('aud_reason', { reason: entry.reason })}</span>
              </>
            )}
          </span>
        </span>
        <span className="aud-entry-when muted" title={dateTime(entry.timestamp, lang)}>
          {t(view.ago.key, { n: view.ago.n })}
        </span>
        <ChevronDown size={18} className="aud-entry-chevron" aria-hidden="true" />
      </button>
      {open && (
        <div className="aud-entry-body" id={bodyId} data-testid="aud-entry-body">
          <dl className="aud-facts">
            <div>
              <dt>{t('aud_event_id')}</dt>
              <dd className="aud-id">
                <code>{entry.id}</code>
                <button type="button" className="icon-button" aria-label={t('aud_copy_id')} onClick={() => void copyId()}>
                  <Copy size={15} aria-hidden="true" />
                </button>
              </dd>
            </div>
            <div>
              <dt>{t('aud_entity')}</dt>
              <dd>{entity}</dd>
            </div>
            <div>
              <dt>{t('aud_utc')}</dt>
              <dd>
                <code>{entry.timestamp}</code>
              </dd>
            </div>
            <div>
              <dt>{t('aud_trace_chain')}</dt>
              <dd className="aud-id">
                {view.trace ? (
                  <>
                    <code>{view.trace}</code>
                    <Button variant="ghost" icon={<GitBranch size={15} aria-hidden="true" />} onClick={() => onTrace(view.trace)}>
                      {t('aud_trace')}
                    </Button>
                  </>
                ) : (
                  t('aud_single')
                )}
              </dd>
            </div>
          </dl>
          {entry.failureReason && (
            <p className="aud-failure">
              <strong>{t('aud_failure')}</strong>
              {entry.failureReason}
            </p>
          )}
          <h3 className="aud-sub">{t('aud_changes')}</h3>
          <DiffTable t={t} rows={view.diffRows} />
          <UndoArea t={t} entry={entry} say={say} />
        </div>
      )}
    </li>
  );
}
