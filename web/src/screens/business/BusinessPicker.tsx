import { Building2, ChevronRight, Plus } from 'lucide-react';
import { useState } from 'react';

import { call, errorText } from '../../lib/api';
import { useT } from '../../shell/i18n';
import { useShellState } from '../../shell/shellState';
import { Button } from '../../ui/Button';
import { GatePage } from '../lock/GatePage';
import { OnboardingWizard } from '../onboarding/OnboardingWizard';
import './business.css';

// The businesses on this device: open one, or add another.
export function BusinessPicker() {
  const t = useT();
  const { fields, refresh } = useShellState();
  const [adding, setAdding] = useState(false);
  const [busyId, setBusyId] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const businesses = fields?.businesses ?? [];
  const activeId = fields?.activeBizId ?? null;

  if (adding) {
    return (
      <GatePage labelledBy="bs-add-title" wide>
        <OnboardingWizard titleId="bs-add-title" onCancel={() => setAdding(false)} />
      </GatePage>
    );
  }

  const open = async (id: string) => {
    if (busyId) return;
    setError(null);
    setBusyId(id);
    try {
      if (await call('switchBusiness', id)) {
        await refresh();
      } else {
        setError(t('bs_failed'));
      }
    } catch (err: unknown) {
      setError(errorText(err));
    } finally {
      setBusyId(null);
    }
  };

  const back = async () => {
    try {
      await call('setPickBiz', false);
      await refresh();
    } catch (err: unknown) {
      setError(errorText(err));
    }
  };

  return (
    <GatePage labelledBy="bs-title" wide>
      <h1 id="bs-title" className="gate-title">
        {t('bs_choose')}
      </h1>
      <p className="gate-sub">{t('bs_sub')}</p>
      <ul className="biz-list" data-testid="business-list">
        {businesses.map((b, i) => (
          <li key={b.id}>
            <button
              type="button"
              className="biz-item"
              autoFocus={activeId ? b.id === activeId : i === 0}
              disabled={busyId !== null}
              onClick={() => void open(b.id)}
              data-testid="business-item"
            >
              <span className="biz-item-mark" aria-hidden="true">
                <Building2 size={18} />
              </span>
              <span className="biz-item-name">{b.name || t('lock_business')}</span>
              {b.id === activeId && <span className="badge">{t('bs_open_now')}</span>}
              <ChevronRight size={18} aria-hidden="true" className="biz-item-go" />
            </button>
          </li>
        ))}
      </ul>
      {error && (
        <p className="field-error" role="alert">
          {error}
        </p>
      )}
      <div className="biz-form-actions">
        {activeId && (
          <Button variant="ghost" onClick={() => void back()}>
            {t('bs_back')}
          </Button>
        )}
        <Button icon={<Plus size={18} aria-hidden="true" />} onClick={() => setAdding(true)}>
          {t('bs_add')}
        </Button>
      </div>
    </GatePage>
  );
}
