import { AtSign } from 'lucide-react';

import { useT } from '../../../shell/i18n';
import { Card } from './Card';

// Advice on getting an address at the business's own name.
export function AdviceCard() {
  const t = useT();
  return (
    <Card icon={AtSign} title={t('st_pro_title')} sub={t('st_pro_sub')} testId="biz-pro-mail">
      <ol className="settings-steps">
        <li>{t('st_pro_1')}</li>
        <li>{t('st_pro_2')}</li>
        <li>{t('st_pro_3')}</li>
      </ol>
    </Card>
  );
}
