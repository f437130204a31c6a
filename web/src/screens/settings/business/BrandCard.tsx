import { Image } from 'lucide-react';

import type { BusinessSettingsView, ProfilePatch } from '../../../lib/contract/index.gen';
import { useT } from '../../../shell/i18n';
import { ImagePicker } from '../../onboarding/ImagePicker';
import { Card } from './Card';
import { text } from './useBusinessView';

interface Props {
  view: BusinessSettingsView;
  save: (patch: ProfilePatch) => Promise<boolean>;
}

// The logo and the signature printed on bills.
export function BrandCard({ view, save }: Props) {
  const t = useT();
  return (
    <Card icon={Image} title={t('st_biz_brand')} sub={t('st_biz_brand_sub')} testId="biz-brand">
      <div className="ob-images">
        <ImagePicker label={t('ob_logo')} value={text(view.profile, 'logo')} maxSide={512} onChange={(logo) => void save({ logo })} testId="biz-logo" />
        <ImagePicker
          label={t('ob_sign')}
          value={text(view.profile, 'signatureImage')}
          maxSide={640}
          onChange={(signatureImage) => void save({ signatureImage })}
          testId="biz-sign"
        />
      </div>
    </Card>
  );
}
