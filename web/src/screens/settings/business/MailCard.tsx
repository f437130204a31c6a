import { Mail } from 'lucide-react';
import { useId, useState, type FormEvent } from 'react';

import type { BusinessSettingsView, ProfilePatch } from '../../../lib/contract/index.gen';
import { useT } from '../../../shell/i18n';
import { Button } from '../../../ui/Button';
import { SavedText } from './SavedText';
import { Card } from './Card';
import { text } from './useBusinessView';

interface Props {
  view: BusinessSettingsView;
  save: (patch: ProfilePatch) => Promise<boolean>;
}

// Sending bills by e-mail from the owner's own Gmail. The app password is a
// secret: once saved it is never shown again, only replaced.
export function MailCard({ view, save }: Props) {
  const t = useT();
  const id = useId();
  const [pass, setPass] = useState('');
  const [saved, setSaved] = useState(false);
  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (!pass) return;
    if (await save({ smtpPass: pass })) {
      setPass('');
      setSaved(true);
    }
  };
  return (
    <Card icon={Mail} title={t('st_mail_title')} testId="biz-mail">
      <p className="mail-state" data-testid="mail-state">
        <span className={`badge${view.mail.sending ? '' : ' is-off'}`}>
          {view.mail.sending ? t('st_mail_on', { sender: view.mail.sender }) : t('st_mail_off')}
        </span>
      </p>
      <h3 className="settings-card-subtitle">
        {t('st_mail_gmail')}
        {view.mail.linked && <span className="badge">{t('st_mail_linked')}</span>}
      </h3>
      <SavedText
        name="smtpUser"
        label={t('st_mail_user')}
        value={text(view.profile, 'smtpUser')}
        onSave={(smtpUser) => void save({ smtpUser })}
        type="email"
        autoComplete="email"
        maxLength={120}
        testId="smtp-user"
      />
      <form className="settings-form" onSubmit={submit} noValidate>
        <div className="field">
          <label className="field-label" htmlFor={id}>
            {t('st_mail_pass')}
          </label>
          <div className="field-control">
            <input
              id={id}
              type="password"
              autoComplete="new-password"
              spellCheck={false}
              value={pass}
              placeholder={view.smtpPassSet ? t('st_mail_pass_kept') : ''}
              data-testid="smtp-pass"
              onChange={(e) => {
                setSaved(false);
                setPass(e.target.value.replace(/\s+/g, ''));
              }}
            />
          </div>
          <p className="field-hint" role="status">
            {saved ? t('st_mail_pass_saved') : t('st_mail_hint')}
          </p>
        </div>
        <div className="settings-card-actions">
          <Button type="submit" disabled={!pass}>
            {t('st_mail_pass_save')}
          </Button>
        </div>
      </form>
    </Card>
  );
}
