import { HardDriveDownload } from 'lucide-react';
import { useNavigate } from 'react-router';

import { Button } from '../ui/Button';
import { useT } from './i18n';
import { useShellState } from './shellState';

// While the device refuses to store more, every screen says so.
export function StorageFullBanner() {
  const t = useT();
  const navigate = useNavigate();
  const { fields } = useShellState();
  if (!fields?.storageFull) return null;
  return (
    <div className="banner banner-danger" role="alert" data-testid="storage-full">
      <HardDriveDownload size={18} aria-hidden="true" />
      <span className="banner-text">{t('shell_store_full')}</span>
      <Button onClick={() => navigate('/settings')}>{t('nav_settings')}</Button>
    </div>
  );
}
