import { ImagePlus, Trash2 } from 'lucide-react';
import { useId } from 'react';

import type { Translate } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { usePictureFile } from '../../ui/usePictureFile';
import { itemPhoto } from './photo';

interface Props {
  t: Translate;
  value: string;
  onChange: (image: string) => void;
}

// The item's photo: pick one (scaled down in the page), change or remove it.
export function PhotoField({ t, value, onChange }: Props) {
  const id = useId();
  const picture = usePictureFile(itemPhoto, onChange, () => t('ed_photo_unreadable'));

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
          <input {...picture.inputProps} accept="image/*" aria-labelledby={`${id}-label`} data-testid="ed-photo-file" />
          <Button onClick={picture.open} disabled={picture.busy}>
            {picture.busy ? t('ed_photo_reading') : value ? t('ed_photo_change') : t('ed_photo_add')}
          </Button>
          {value && (
            <Button variant="ghost" icon={<Trash2 size={16} aria-hidden="true" />} onClick={() => onChange('')}>
              {t('ed_photo_remove')}
            </Button>
          )}
        </div>
      </div>
      {picture.error && (
        <p className="field-error" role="alert">
          {picture.error}
        </p>
      )}
    </div>
  );
}
