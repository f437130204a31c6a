import { Eye, EyeOff, UserRound } from 'lucide-react';
import { useEffect, useState, type FormEvent } from 'react';

import { call, errorText } from '../../lib/api';
import type { AccountView } from '../../lib/contract/account.gen';
import { useT } from '../../shell/i18n';
import { LanguageSelect } from '../../shell/LanguageSelect';
import { useShellState } from '../../shell/shellState';
import { Button } from '../../ui/Button';
import { Tabs } from '../../ui/Tabs';
import { TextField } from '../../ui/TextField';
import { GatePage } from '../lock/GatePage';
import '../lock/lock.css';
import './signin.css';

type Tab = 'signup' | 'login';

function useOnline(): boolean {
  const [online, setOnline] = useState(() => navigator.onLine);
  useEffect(() => {
    const update = () => setOnline(navigator.onLine);
    window.addEventListener('online', update);
    window.addEventListener('offline', update);
    return () => {
      window.removeEventListener('online', update);
      window.removeEventListener('offline', update);
    };
  }, []);
  return online;
}

// The sign-in screen: sign up or log in with e-mail and password, or ask
// for a reset link. Every check and message comes from the core.
export function SignInScreen({ account }: { account: AccountView }) {
  const t = useT();
  const { fields } = useShellState();
  const online = useOnline();
  // Someone sent back here by an ended session has an account: log in comes first.
  const [tab, setTab] = useState<Tab>(account.note ? 'login' : 'signup');
  const [resetting, setResetting] = useState(false);
  const [name, setName] = useState('');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [shown, setShown] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(account.note ? t(account.note) : null);
  const [notice, setNotice] = useState<string | null>(null);

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    setBusy(true);
    setError(null);
    try {
      if (tab === 'signup') await call('signUp', name, email, password);
      else await call('logIn', email, password);
    } catch (err) {
      setError(errorText(err));
    } finally {
      setBusy(false);
    }
  };

  const sendReset = async (e: FormEvent) => {
    e.preventDefault();
    setBusy(true);
    setError(null);
    setNotice(null);
    try {
      await call('sendPasswordReset', email);
      setNotice(t('au_reset_sent'));
    } catch (err) {
      setError(errorText(err));
    } finally {
      setBusy(false);
    }
  };

  const head = (
    <div className="lock-head">
      <span className="lock-mark" aria-hidden="true">
        <UserRound size={26} />
      </span>
      <h1 className="lock-title" id="signin-title">
        {resetting ? t('au_reset_title') : t(tab === 'signup' ? 'au_signup_sub' : 'au_login_sub')}
      </h1>
      {resetting && <p className="lock-sub">{t('au_reset_sub')}</p>}
      {!online && (
        <p className="lock-sub signin-offline" data-testid="signin-offline">
          {t('au_offline')}
        </p>
      )}
    </div>
  );

  const emailField = (
    <TextField
      label={t('au_email')}
      type="email"
      autoComplete="email"
      value={email}
      onChange={setEmail}
      testId="signin-email"
      maxLength={254}
    />
  );

  const errorLine = error && (
    <p className="field-error" role="alert" data-testid="signin-error">
      {error}
    </p>
  );

  if (resetting) {
    return (
      <GatePage labelledBy="signin-title">
        {head}
        <form className="lock-form signin-form" onSubmit={sendReset} noValidate>
          {emailField}
          {errorLine}
          {notice && (
            <p className="signin-notice" role="status" data-testid="signin-notice">
              {notice}
            </p>
          )}
          <Button variant="primary" type="submit" className="lock-submit" disabled={busy} data-testid="reset-send">
            {busy ? t('au_reset_sending') : t('au_reset_send')}
          </Button>
        </form>
        <button type="button" className="link-button" onClick={() => setResetting(false)} data-testid="reset-back">
          {t('au_back')}
        </button>
      </GatePage>
    );
  }

  return (
    <GatePage labelledBy="signin-title">
      {head}
      <Tabs
        idBase="signin"
        label={t('au_tab_signup')}
        items={[
          { key: 'signup', label: t('au_tab_signup') },
          { key: 'login', label: t('au_tab_login') },
        ]}
        selected={tab}
        onSelect={(k) => {
          setTab(k);
          setError(null);
        }}
      />
      <form className="lock-form signin-form" onSubmit={submit} noValidate id={`signin-panel-${tab}`} role="tabpanel">
        {tab === 'signup' && (
          <TextField label={t('au_name')} autoComplete="name" value={name} onChange={setName} testId="signin-name" maxLength={80} />
        )}
        {emailField}
        <TextField
          label={t('au_password')}
          type={shown ? 'text' : 'password'}
          autoComplete={tab === 'signup' ? 'new-password' : 'current-password'}
          value={password}
          onChange={setPassword}
          hint={t('au_password_hint')}
          testId="signin-password"
          maxLength={1024}
          after={
            <button
              type="button"
              className="signin-eye"
              aria-label={shown ? t('au_hide_password') : t('au_show_password')}
              aria-pressed={shown}
              onClick={() => setShown((s) => !s)}
              data-testid="signin-show"
            >
              {shown ? <EyeOff size={18} aria-hidden="true" /> : <Eye size={18} aria-hidden="true" />}
            </button>
          }
        />
        {errorLine}
        <Button variant="primary" type="submit" className="lock-submit" disabled={busy} data-testid="signin-submit">
          {busy ? t('au_working') : t(tab === 'signup' ? 'au_submit_signup' : 'au_submit_login')}
        </Button>
      </form>
      {tab === 'login' && (
        <button type="button" className="link-button" onClick={() => setResetting(true)} data-testid="signin-forgot">
          {t('au_forgot')}
        </button>
      )}
      {fields?.hasVault && (
        <div className="signin-local">
          <Button onClick={() => call('skipSignIn').catch(() => undefined)} data-testid="signin-device-only">
            {t('au_device_only')}
          </Button>
          <p className="field-hint">{t('au_device_only_note')}</p>
        </div>
      )}
      <p className="lock-foot signin-foot">
        {t('au_terms_intro')}{' '}
        <a href={`${account.site}/terms`} target="_blank" rel="noreferrer">
          {t('au_terms')}
        </a>{' '}
        {t('au_and')}{' '}
        <a href={`${account.site}/privacy`} target="_blank" rel="noreferrer">
          {t('au_privacy')}
        </a>
      </p>
      <LanguageSelect />
    </GatePage>
  );
}
