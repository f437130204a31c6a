import type { LucideIcon } from 'lucide-react';
import { Pencil, Plus, Trash2 } from 'lucide-react';
import { useState, type FormEvent, type ReactNode } from 'react';

import { errorText } from '../../../lib/api';
import { useT } from '../../../shell/i18n';
import { Button } from '../../../ui/Button';
import { Card } from './Card';

// Runs one call to the core at a time; false when it was refused (its sentence is shown) or another is running.
export type Run = (work: () => Promise<unknown>) => Promise<boolean>;
// Changes the open form's draft; a late answer (a pincode lookup) may check the draft is still the same.
export type EditDraft<D> = (edit: (draft: D) => D) => void;

interface Props<R extends { id: string }, D> {
  icon: LucideIcon;
  title: string;
  testId: string;
  // Test names of the parts: `${part}-list`, `${part}-item`, `${part}-form`, `${part}-error`.
  part: string;
  records: readonly R[];
  // Shown while there is no record and no open form.
  none: string;
  addLabel: string;
  saveLabel: string;
  deleteLabel: (record: R) => string;
  remove: (record: R) => Promise<unknown>;
  // The form of a new record starts from this.
  blank: D;
  // Saves the form; it closes when the core takes it.
  save: (draft: D) => Promise<unknown>;
  // With these a record can be opened in the form again.
  editLabel?: (record: R) => string;
  toDraft?: (record: R) => D;
  // Name and line of a record in the list.
  renderItem: (record: R) => ReactNode;
  // More buttons before edit and delete.
  renderActions?: (record: R, run: Run, busy: boolean) => ReactNode;
  // The form's fields (laid out in a grid) and what follows them.
  renderFields: (draft: D, edit: EditDraft<D>) => ReactNode;
  renderAfterFields?: (draft: D, edit: EditDraft<D>) => ReactNode;
}

// A card of Settings → Business that lists records and adds, edits and deletes
// them through the core, one call at a time, showing the core's refusal in place.
export function RecordListCard<R extends { id: string }, D>(props: Props<R, D>) {
  const { part, records, editLabel, toDraft, renderActions } = props;
  const t = useT();
  const [draft, setDraft] = useState<D | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const run: Run = async (work) => {
    if (busy) return false;
    setBusy(true);
    setError(null);
    try {
      await work();
      return true;
    } catch (err: unknown) {
      setError(errorText(err));
      return false;
    } finally {
      setBusy(false);
    }
  };

  const open = (next: D) => {
    setError(null);
    setDraft(next);
  };
  const edit: EditDraft<D> = (change) => setDraft((d) => (d === null ? d : change(d)));

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (draft === null) return;
    if (await run(() => props.save(draft))) setDraft(null);
  };

  const errorLine = (testId?: string) =>
    error && (
      <p className="field-error" role="alert" data-testid={testId}>
        {error}
      </p>
    );

  return (
    <Card icon={props.icon} title={props.title} testId={props.testId}>
      {records.length === 0 && draft === null && <p className="muted">{props.none}</p>}
      <ul className="settings-list" data-testid={`${part}-list`}>
        {records.map((r) => (
          <li key={r.id} className="settings-item" data-testid={`${part}-item`}>
            <div className="settings-item-text">{props.renderItem(r)}</div>
            <div className="settings-item-actions">
              {renderActions?.(r, run, busy)}
              {editLabel && toDraft && (
                <Button variant="ghost" icon={<Pencil size={16} aria-hidden="true" />} aria-label={editLabel(r)} disabled={busy} onClick={() => open(toDraft(r))} />
              )}
              <Button
                variant="ghost"
                icon={<Trash2 size={16} aria-hidden="true" />}
                aria-label={props.deleteLabel(r)}
                disabled={busy}
                onClick={() => void run(() => props.remove(r))}
              />
            </div>
          </li>
        ))}
      </ul>
      {draft !== null ? (
        <form className="settings-form" onSubmit={submit} noValidate data-testid={`${part}-form`}>
          <div className="settings-grid">{props.renderFields(draft, edit)}</div>
          {props.renderAfterFields?.(draft, edit)}
          {errorLine(`${part}-error`)}
          <div className="settings-card-actions">
            <Button variant="ghost" onClick={() => setDraft(null)} disabled={busy}>
              {t('st_cancel')}
            </Button>
            <Button variant="primary" type="submit" disabled={busy}>
              {props.saveLabel}
            </Button>
          </div>
        </form>
      ) : (
        <>
          {errorLine()}
          <div className="settings-card-actions">
            <Button icon={<Plus size={16} aria-hidden="true" />} onClick={() => open(props.blank)}>
              {props.addLabel}
            </Button>
          </div>
        </>
      )}
    </Card>
  );
}
