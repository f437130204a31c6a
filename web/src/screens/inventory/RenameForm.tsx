import type { Translate } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { TextField } from '../../ui/TextField';

interface Props {
  t: Translate;
  label: string;
  value: string;
  onChange: (value: string) => void;
  onSave: () => void;
  onCancel: () => void;
}

// A row's name opened for editing in its place: Enter or Save sends it, Cancel closes it.
export function RenameForm({ t, label, value, onChange, onSave, onCancel }: Props) {
  return (
    <form
      className="iv-inline-form inv-row-grow"
      onSubmit={(e) => {
        e.preventDefault();
        onSave();
      }}
    >
      <TextField label={label} value={value} onChange={onChange} autoFocus />
      <Button type="submit" variant="primary">
        {t('inv_save')}
      </Button>
      <Button variant="ghost" onClick={onCancel}>
        {t('nav_cancel')}
      </Button>
    </form>
  );
}
