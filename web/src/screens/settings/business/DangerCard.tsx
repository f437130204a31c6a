import { TriangleAlert } from 'lucide-react';
import { useState } from 'react';

import { useT } from '../../../shell/i18n';
import { Button } from '../../../ui/Button';
import { Card } from './Card';
import { DeleteBusinessDialog } from './DeleteBusinessDialog';

// Removing the open business from this device.
export function DangerCard({ onlyBusiness }: { onlyBusiness: boolean }) {
  const t = useT();
  const [open, setOpen] = useState(false);
  return (
    <Card id="danger" icon={TriangleAlert} title={t('st_danger_zone')} sub={t('st_danger_sub')} testId="biz-danger" danger>
      <div className="settings-card-actions">
        <Button variant="danger" onClick={() => setOpen(true)}>
          {t('st_delete_biz')}
        </Button>
      </div>
      {open && <DeleteBusinessDialog onlyBusiness={onlyBusiness} onClose={() => setOpen(false)} />}
    </Card>
  );
}
