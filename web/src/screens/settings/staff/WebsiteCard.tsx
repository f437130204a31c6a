import { useState, type FormEvent } from 'react';

import { call, errorText } from '../../../lib/api';
import type { Said } from '../../../lib/contract/audit.gen';
import { useCoreQuery, useOp } from '../../../lib/useCore';
import { useLang, useSay, useT } from '../../../shell/i18n';
import { Badge } from '../../../ui/Badge';
import { Button } from '../../../ui/Button';
import { TextField } from '../../../ui/TextField';
import { CardMessage, type Message } from '../CardMessage';

// The website connection of the open business: its key (masked), a new
// key shown once, the service's list of keys with revoking, publishing the
// catalogue, and forgetting the key on this device.
export function WebsiteCard() {
  const t = useT();
  const { say } = useSay();
  const [lang] = useLang();
  const connection = useOp('websiteConnection').data;
  const [stamp, setStamp] = useState(0);
  const keys = useCoreQuery(() => call('connectionKeys'), [stamp], ['business']);
  const [typed, setTyped] = useState('');
  const [label, setLabel] = useState('');
  const [fresh, setFresh] = useState<string | null>(null);
  const [message, setMessage] = useState<Message | null>(null);
  const [busy, setBusy] = useState(false);

  const run = async (work: () => Promise<{ said: Said } | void>) => {
    setBusy(true);
    setMessage(null);
    try {
      const outcome = await work();
      if (outcome) setMessage({ kind: 'ok', text: say(outcome.said, '') });
      setStamp((n) => n + 1);
    } catch (err) {
      setMessage({ kind: 'error', text: errorText(err) });
    } finally {
      setBusy(false);
    }
  };
  const save = (e: FormEvent) => {
    e.preventDefault();
    run(async () => {
      const outcome = await call('saveConnectionKey', typed);
      setTyped('');
      return outcome;
    });
  };
  const create = () =>
    run(async () => {
      const made = await call('createConnectionKey', label);
      setFresh(made.key);
    });
  const when = (ms: number) => new Intl.DateTimeFormat(lang, { dateStyle: 'medium', numberingSystem: 'latn' }).format(ms);

  return (
    <div className="panel settings-card" data-testid="website-card" data-stamp={stamp}>
      <div className="settings-card-head">
        <h3 className="settings-card-title">{t('web_title')}</h3>
        <Badge tone={connection?.linked ? 'ok' : 'neutral'} testId="website-badge">
          {connection?.linked ? t('web_linked') : t('web_not_linked')}
        </Badge>
      </div>
      <p className="muted">{t('web_intro')}</p>
      {connection?.masked && (
        <p className="website-masked" data-testid="website-masked">
          {connection.masked}
        </p>
      )}
      <form className="website-row" onSubmit={save}>
        <TextField label={t('web_key_label')} value={typed} onChange={setTyped} testId="website-key" maxLength={200} />
        <Button type="submit" disabled={busy || !typed} data-testid="website-save">
          {t('web_save_key')}
        </Button>
      </form>
      <div className="website-row">
        <TextField label={t('web_new_key_label')} value={label} onChange={setLabel} testId="website-label" maxLength={80} />
        <Button onClick={create} disabled={busy} data-testid="website-create">
          {t('web_new_key')}
        </Button>
      </div>
      {fresh && (
        <div className="website-fresh" data-testid="website-fresh">
          <strong>{t('web_copy_key')}</strong>
          <code>{fresh}</code>
          <p className="field-hint">{t('web_copy_once')}</p>
          <Button onClick={() => navigator.clipboard?.writeText(fresh).catch(() => undefined)}>{t('web_copy')}</Button>
        </div>
      )}
      <h4 className="website-keys-title">{t('web_keys')}</h4>
      {keys.loading && !keys.data && <p className="muted">{t('web_loading_keys')}</p>}
      {keys.error && <p className="field-error">{keys.error}</p>}
      {keys.data && keys.data.keys.length === 0 && <p className="muted">{t('web_no_keys')}</p>}
      {keys.data && keys.data.keys.length > 0 && (
        <ul className="website-keys" data-testid="website-keys">
          {keys.data.keys.map((k) => (
            <li key={k.id}>
              <span className="website-key-name">{k.label}</span>
              <code>{k.masked}</code>
              {k.createdAt !== null && <span className="muted">{t('web_created', { date: when(k.createdAt) })}</span>}
              {k.lastUsedAt !== null && <span className="muted">{t('web_last_used', { date: when(k.lastUsedAt) })}</span>}
              {k.revokedAt !== null ? (
                <Badge tone="danger">{t('web_revoked_badge')}</Badge>
              ) : (
                <Button variant="ghost" disabled={busy} onClick={() => run(() => call('revokeConnectionKey', k.id))}>
                  {t('web_revoke')}
                </Button>
              )}
            </li>
          ))}
        </ul>
      )}
      <div className="website-actions">
        <Button variant="primary" disabled={busy || !connection?.linked} onClick={() => run(() => call('publishCatalogue'))} data-testid="website-publish">
          {t('web_publish')}
        </Button>
        {connection?.linked && (
          <Button variant="ghost" disabled={busy} onClick={() => run(() => call('forgetConnectionKey'))} data-testid="website-forget">
            {t('web_forget')}
          </Button>
        )}
      </div>
      <CardMessage message={message} />
    </div>
  );
}
