import { ImagePlus } from 'lucide-react';
import { useId, useRef, useState } from 'react';

import { useT } from '../../shell/i18n';
import { Button } from '../../ui/Button';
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
  const input = useRef<HTMLInputElement>(null);
  const id = useId();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const pick = async (file: File | undefined) => {
    if (!file) return;
    setError(null);
    setBusy(true);
    try {
      onChange(await resizeImage(file, maxSide));
    } catch (err: unknown) {
      setError(err instanceof Error && err.message === 'type' ? t('ob_image_type') : t('ob_image_failed'));
    } finally {
      setBusy(false);
      if (input.current) input.current.value = '';
    }
  };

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
          <input
            ref={input}
            type="file"
            accept={IMAGE_TYPES.join(',')}
            className="visually-hidden"
            tabIndex={-1}
            aria-labelledby={`${id}-label`}
            data-testid={`${testId}-file`}
            onChange={(e) => void pick(e.target.files?.[0])}
          />
          <Button onClick={() => input.current?.click()} disabled={busy}>
            {busy ? t('ob_reading') : value ? t('ob_change') : t('ob_upload')}
          </Button>
          {value && (
            <Button variant="ghost" onClick={() => onChange('')} disabled={busy}>
              {t('ob_remove')}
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
