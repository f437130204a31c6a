import { ImagePlus, Trash2 } from 'lucide-react';
import { useId, useRef, useState } from 'react';

import type { Translate } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { itemPhoto } from './photo';

interface Props {
  t: Translate;
  value: string;
  onChange: (image: string) => void;
}

// The item's photo: pick one (scaled down in the page), change or remove it.
export function PhotoField({ t, value, onChange }: Props) {
  const input = useRef<HTMLInputElement>(null);
  const id = useId();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const pick = async (file: File | undefined) => {
    if (!file) return;
    setError(null);
    setBusy(true);
    try {
      onChange(await itemPhoto(file));
    } catch {
      setError(t('ed_photo_unreadable'));
    } finally {
      setBusy(false);
      if (input.current) input.current.value = '';
    }
  };

  return (
    <div className="ed-photo" data-testid="ed-photo">
      <span className="field-label" id={`${id}-label`}>
        {t('ed_photo')}
      </span>
      <div className="ed-photo-box">
        <div className="ed-photo-preview">
          {value ? <img src={value} alt={t('ed_photo')} data-testid="ed-photo-img" /> : <ImagePlus size={24} aria-hidden="true" />}
        </div>
        <div className="ed-photo-actions">
          <input
            ref={input}
            type="file"
            accept="image/*"
            className="visually-hidden"
            tabIndex={-1}
            aria-labelledby={`${id}-label`}
            data-testid="ed-photo-file"
            onChange={(e) => void pick(e.target.files?.[0])}
          />
          <Button onClick={() => input.current?.click()} disabled={busy}>
            {busy ? t('ed_photo_reading') : value ? t('ed_photo_change') : t('ed_photo_add')}
          </Button>
          {value && (
            <Button variant="ghost" icon={<Trash2 size={16} aria-hidden="true" />} onClick={() => onChange('')}>
              {t('ed_photo_remove')}
            </Button>
          )}
        </div>
      </div>
      {error && (
        <p className="field-error" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}
