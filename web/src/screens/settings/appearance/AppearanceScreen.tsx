import { useT } from '../../../shell/i18n';
import { PageHeader } from '../../../ui/PageHeader';
import { AppOrderCard } from './AppOrderCard';
import { LanguageCard } from './LanguageCard';
import { ThemeCard } from './ThemeCard';
import './appearance.css';

// Settings → Appearance: light, dark or system look, the language, and the
// apps in the menu. All three belong to this device.
export function AppearanceScreen() {
  const t = useT();
  return (
    <section className="page appearance" aria-labelledby="appearance-title">
      <PageHeader title={t('appear_title')} titleId="appearance-title" sub={t('appear_sub')} />
      <ThemeCard />
      <LanguageCard />
      <AppOrderCard />
    </section>
  );
}
