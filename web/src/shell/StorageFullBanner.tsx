import { HardDriveDownload } from 'lucide-react';
import { useNavigate } from 'react-router';

import { Button } from '../ui/Button';
import { useT } from './i18n';
import { useShellState } from './shellState';

// While the device refuses to store more, or the last save could not be
// written, every screen says so; a failed save also says why, in the core's words.
export function StorageFullBanner() {
  const t = useT();
  const navigate = useNavigate();
  const { fields } = useShellState();
  if (!fields?.storageFull && !fields?.saveFailure) return null;
  return (
    <div className="banner banner-danger" role="alert" data-testid="storage-full">
      <HardDriveDownload size={18} aria-hidden="true" />
      <span className="banner-text">
        {fields.storageFull ? t('shell_store_full') : t('shell_not_saved')}
        {fields.saveFailure && (
          <span className="banner-detail" data-testid="save-failure">
            {fields.saveFailure}
          </span>
        )}
      </span>
      <Button onClick={() => navigate('/settings')}>{t('nav_settings')}</Button>
    </div>
  );
}
