import { useState } from 'react';

import { call, errorText } from '../../lib/api';
import type { ItemDetails } from '../../lib/contract/index.gen';
import { type Translate, useSay } from '../../shell/i18n';
import { Badge } from '../../ui/Badge';
import { Button } from '../../ui/Button';
import { ConfirmDialog } from '../../ui/ConfirmDialog';
import { DecimalField } from '../../ui/Field';
import { Money } from '../../ui/Money';
import { TextField } from '../../ui/TextField';

interface Props {
  t: Translate;
  d: ItemDetails;
  say: (text: string) => void;
}

// The batches of a batch-tracked item, earliest expiry first, and the stock
// that lies in no batch yet (which can be tagged with a batch).
export function BatchesPanel({ t, d, say }: Props) {
  const { qty: sayQty } = useSay();
  const [writeOff, setWriteOff] = useState<string | null>(null);
  const [tagging, setTagging] = useState(false);
  const [no, setNo] = useState('');
  const [exp, setExp] = useState('');
  const [qty, setQty] = useState('');
  const [error, setError] = useState<string | null>(null);

  const tag = async () => {
    setError(null);
    try {
      await call('tagBatch', d.item.id, no, exp, qty);
      say(t('dt_tagged', { no: no.trim() }));
      setTagging(false);
      setNo('');
      setExp('');
      setQty('');
    } catch (err: unknown) {
      setError(errorText(err));
    }
  };

  const doWriteOff = async (batch: string): Promise<string | null> => {
    try {
      await call('writeOffBatch', d.item.id, batch);
      say(t('dt_written_off', { no: batch }));
      setWriteOff(null);
      return null;
    } catch (err: unknown) {
      return errorText(err);
    }
  };

  return (
    <section className="dt-section" data-testid="dt-batches">
      <h3 className="dt-heading">{t('dt_batches')}</h3>
      <ul className="dt-rows">
        {d.batches.map((b) => (
          <li key={b.no}>
            <span>
              <strong>{t('iv_batch_no', { no: b.no })}</strong>{' '}
              {b.expired && <Badge tone="danger">{t('dt_expired')}</Badge>}
              {b.expiresSoon && <Badge tone="warn">{t('dt_expires_soon')}</Badge>}
            </span>
            <span className="muted">
              {b.exp ? t('iv_batch_exp', { exp: b.expText }) : t('dt_no_expiry')}
              {b.mrp !== null && (
                <>
                  {' · '}
                  {t('dt_mrp')} <Money value={b.mrp} />
                </>
              )}
            </span>
            <span className="dt-num">{sayQty(b.qtyText)}</span>
            <span className="dt-num">
              {b.expired ? (
                <Button variant="danger" onClick={() => setWriteOff(b.no)}>
                  {t('dt_write_off')}
                </Button>
              ) : (
                <span className="money muted">{t('dt_worth', { amount: b.worthText })}</span>
              )}
            </span>
          </li>
        ))}
        {d.unbatched > 0 && (
          <li>
            <span>{t('dt_no_batch')}</span>
            <span />
            <span className="dt-num">{sayQty(d.unbatchedText)}</span>
            <span className="dt-num">
              <Button variant="ghost" onClick={() => setTagging((v) => !v)} aria-expanded={tagging}>
                {t('dt_tag_batch')}
              </Button>
            </span>
          </li>
        )}
      </ul>
      {tagging && (
        <form
          className="dt-tag-form"
          onSubmit={(e) => {
            e.preventDefault();
            void tag();
          }}
        >
          <TextField label={t('dt_batch_no_field')} value={no} onChange={setNo} />
          <TextField label={t('dt_batch_exp_field')} value={exp} onChange={setExp} type="month" />
          <DecimalField label={t('dt_batch_qty_field')} value={qty} onChange={setQty} />
          <Button type="submit" variant="primary">
            {t('dt_tag_save')}
          </Button>
          {error && (
            <p className="field-error dt-tag-error" role="alert">
              {error}
            </p>
          )}
        </form>
      )}
      {writeOff !== null && (
        <ConfirmDialog
          title={t('dt_confirm_write_off', { no: writeOff })}
          confirmLabel={t('dt_write_off')}
          onConfirm={() => doWriteOff(writeOff)}
          onClose={() => setWriteOff(null)}
          danger
        />
      )}
    </section>
  );
}
