import { QrCode } from 'lucide-react';

import type { BusinessSettingsView, ProfilePatch } from '../../../lib/contract/index.gen';
import { useT } from '../../../shell/i18n';
import { Button } from '../../../ui/Button';
import { ImagePicker } from '../../onboarding/ImagePicker';
import { Card } from './Card';
import { SavedText } from './SavedText';
import { UpiQr } from './UpiQr';
import { text } from './useBusinessView';

interface Props {
  view: BusinessSettingsView;
  save: (patch: ProfilePatch) => Promise<boolean>;
}

// How customers pay by UPI: an uploaded QR, else one drawn from the UPI id.
export function UpiCard({ view, save }: Props) {
  const t = useT();
  const p = view.profile;
  const uploaded = text(p, 'qrImage');
  return (
    <Card icon={QrCode} title={t('st_upi_title')} testId="biz-upi">
      <div className="settings-grid">
        <SavedText name="upiId" label={t('st_upi_id')} value={text(p, 'upiId')} onSave={(upiId) => void save({ upiId })} placeholder={t('ob_upi_ph')} maxLength={80} testId="upi-id" />
        <SavedText name="upiName" label={t('st_upi_name')} value={text(p, 'upiName')} onSave={(upiName) => void save({ upiName })} placeholder={text(p, 'name')} maxLength={80} testId="upi-name" />
      </div>
      <div className="upi-box">
        {uploaded ? (
          <>
            <img className="upi-qr" src={uploaded} alt={t('st_upi_uploaded')} width={168} height={168} />
            <div className="upi-text">
              <p>{t('st_upi_uploaded')}</p>
              <Button onClick={() => void save({ qrImage: '' })}>{t('st_upi_remove')}</Button>
            </div>
          </>
        ) : view.upiPayload ? (
          <>
            <UpiQr payload={view.upiPayload} label={t('st_upi_auto')} />
            <div className="upi-text">
              <p>{t('st_upi_auto')}</p>
              <p className="muted tabular upi-payload">{view.upiPayload}</p>
              <ImagePicker label={t('st_upi_upload')} value="" maxSide={640} onChange={(qrImage) => qrImage && void save({ qrImage })} testId="upi-upload" />
            </div>
          </>
        ) : (
          <div className="upi-text">
            <p className="muted">{t('st_upi_invite')}</p>
            <ImagePicker label={t('st_upi_upload')} value="" maxSide={640} onChange={(qrImage) => qrImage && void save({ qrImage })} testId="upi-upload" />
          </div>
        )}
      </div>
    </Card>
  );
}
