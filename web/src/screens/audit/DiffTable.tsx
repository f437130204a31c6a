import type { AuditRowView } from '../../lib/contract/index.gen';
import type { Translate } from '../../shell/i18n';
import { namedKey } from './model';

// The changed fields of an entry as the core wrote them (secrets already
// read "[REDACTED]", empty values "—"), each field by its catalogue name
// where there is one.
export function DiffTable({ t, rows }: { t: Translate; rows: AuditRowView['diffRows'] }) {
  if (!rows.length) return <p className="muted aud-no-prior">{t('aud_no_prior')}</p>;
  return (
    <div className="aud-diff-wrap">
      <table className="aud-diff" data-testid="aud-diff">
        <thead>
          <tr>
            <th scope="col">{t('aud_field')}</th>
            <th scope="col">{t('aud_previous')}</th>
            <th scope="col">{t('aud_updated')}</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((r) => (
            <tr key={r.field}>
              <th scope="row">{fieldName(t, r.field)}</th>
              <td className="aud-old">{r.old}</td>
              <td className="aud-new">{r.new}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

function fieldName(t: Translate, field: string): string {
  const key = namedKey('aud_field_', field);
  const named = t(key);
  return named === key ? field : named;
}
