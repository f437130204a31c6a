import { ImagePlus } from 'lucide-react';
import { useId } from 'react';

import { useT } from '../../shell/i18n';
import { Button } from '../../ui/Button';
import { usePictureFile } from '../../ui/usePictureFile';
import { IMAGE_TYPES, resizeImage } from './resizeImage';

interface Props {
  label: string;
  value: string;
  // Longest side kept, in pixels.
  maxSide: number;
  onChange: (dataUrl: string) => void;
  testId: string;
}

// Upload, change or remove one picture (PNG, JPEG or WebP).
export function ImagePicker({ label, value, maxSide, onChange, testId }: Props) {
  const t = useT();
  const id = useId();
  const picture = usePictureFile(
    (file) => resizeImage(file, maxSide),
    onChange,
    (err) => (err instanceof Error && err.message === 'type' ? t('ob_image_type') : t('ob_image_failed')),
  );

  return (
    <div className="ob-image" data-testid={testId}>
      <span className="field-label" id={`${id}-label`}>
        {label}
      </span>
      <div className="ob-image-box">
        <div className="ob-image-preview" aria-hidden={value ? undefined : true}>
          {value ? <img src={value} alt={label} /> : <ImagePlus size={26} aria-hidden="true" />}
        </div>
        <div className="ob-image-actions">
          <input {...picture.inputProps} accept={IMAGE_TYPES.join(',')} aria-labelledby={`${id}-label`} data-testid={`${testId}-file`} />
          <Button onClick={picture.open} disabled={picture.busy}>
            {picture.busy ? t('ob_reading') : value ? t('ob_change') : t('ob_upload')}
          </Button>
          {value && (
            <Button variant="ghost" onClick={() => onChange('')} disabled={picture.busy}>
              {t('ob_remove')}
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
