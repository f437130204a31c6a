import { LockKeyhole, ShieldCheck } from 'lucide-react';
import { useEffect, useRef, useState, type FormEvent } from 'react';

import { call, errorText } from '../../lib/api';
import { useT } from '../../shell/i18n';
import { useShellState } from '../../shell/shellState';
import { Button } from '../../ui/Button';
import { SecretField } from '../../ui/SecretField';
import { BusinessChooser } from './BusinessChooser';
import { GatePage } from './GatePage';
import { PinPad } from './PinPad';
import { newSecretRefusal, useSecret } from './useSecret';
import './lock.css';

type Mode = 'setup' | 'unlock';

// The lock screen: creating the vault on a new device, or opening it.
export function LockScreen({ mode }: { mode: Mode }) {
  const t = useT();
  const { fields, refresh } = useShellState();
  // Password or number PIN: the device remembers what the owner chose.
  const [isPassword, setIsPassword] = useState<boolean | null>(null);
  useEffect(() => {
    let live = true;
    call('usesPass').then(
      (uses) => live && setIsPassword((now) => now ?? uses),
      () => live && setIsPassword((now) => now ?? false),
    );
    return () => {
      live = false;
    };
  }, []);
  const password = isPassword === true;

  return (
    <GatePage labelledBy="lock-title">
      <div className="lock-head">
        <span className="lock-mark" aria-hidden="true">
          {mode === 'setup' ? <ShieldCheck size={26} strokeWidth={1.75} /> : <LockKeyhole size={26} strokeWidth={1.75} />}
        </span>
        <h1 id="lock-title" className="lock-title">
          {mode === 'setup' ? t('lock_vault_setup') : t('lock_welcome')}
        </h1>
        <p className="lock-sub">
          {mode === 'setup' ? t('lock_vault_setup_sub') : password ? t('lock_welcome_sub_pass') : t('lock_welcome_sub')}
        </p>
      </div>
      {mode === 'setup' ? (
        <SetupForm key={String(password)} isPassword={password} onDone={refresh} />
      ) : (
        <UnlockForm
          key={String(password)}
          isPassword={password}
          businesses={fields?.businesses ?? []}
          activeId={fields?.activeBizId ?? null}
          onDone={refresh}
        />
      )}
      <button type="button" className="link-button lock-mode" onClick={() => setIsPassword(!password)} data-testid="lock-mode">
        {password ? t('lock_use_pin') : t('lock_use_password')}
      </button>
      <p className="lock-foot">
        <LockKeyhole size={14} aria-hidden="true" />
        {t('lock_locally_encrypted')}
      </p>
    </GatePage>
  );
}

interface FormProps {
  isPassword: boolean;
  onDone: () => Promise<void>;
}

function SetupForm({ isPassword, onDone }: FormProps) {
  const t = useT();
  const pin = useSecret(isPassword);
  const confirm = useSecret(isPassword);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (busy) return;
    setError(null);
    setBusy(true);
    try {
      const refused = await newSecretRefusal(pin, confirm, isPassword, t('lock_err_match'));
      if (refused) {
        setError(refused);
        return;
      }
      await call('setupPin', pin.value, {});
      pin.clear();
      confirm.clear();
      await onDone();
    } catch (err: unknown) {
      setError(errorText(err));
    } finally {
      setBusy(false);
    }
  };

  return (
    <form className="lock-form" onSubmit={submit} noValidate>
      <SecretField
        label={isPassword ? t('lock_choose_pass') : t('lock_choose_pin')}
        value={pin.value}
        onChange={pin.set}
        isPassword={isPassword}
        autoComplete="new-password"
        autoFocus
        disabled={busy}
        testId="setup-pin"
      />
      <SecretField
        label={isPassword ? t('lock_confirm_pass') : t('lock_confirm_pin')}
        value={confirm.value}
        onChange={confirm.set}
        isPassword={isPassword}
        autoComplete="new-password"
        disabled={busy}
        testId="setup-confirm"
      />
      <LockError message={error} />
      <Button variant="primary" type="submit" className="lock-submit" disabled={busy}>
        {busy ? t('lock_creating_vault') : t('lock_create_vault')}
      </Button>
    </form>
  );
}

interface UnlockProps extends FormProps {
  businesses: readonly { id: string; name: string }[];
  activeId: string | null;
}

function UnlockForm({ isPassword, onDone, businesses, activeId }: UnlockProps) {
  const t = useT();
  const pin = useSecret(isPassword);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [refused, setRefused] = useState(0);
  const inputRef = useRef<HTMLInputElement>(null);
  const formRef = useRef<HTMLFormElement>(null);
  // The button waits for four characters, the shortest PIN an older vault may have.
  const tooShort = [...pin.value].length < 4;

  const submit = async (e?: FormEvent) => {
    e?.preventDefault();
    if (busy || tooShort) return;
    setError(null);
    setBusy(true);
    let opened = false;
    try {
      if (!(await call('checkOpenSecret', pin.value))) {
        setError(t(isPassword ? 'lock_err_pass_rule' : 'lock_err_pin_rule'));
        return;
      }
      opened = await call('unlock', pin.value);
      if (!opened) {
        setError(t('lock_err_wrong'));
        pin.clear();
        return;
      }
      pin.clear();
      // The business was chosen on this screen: it opens, with no second
      // choice (should that fail, the picker asks again, which is no harm).
      if (businesses.length > 1) await call('setPickBiz', false).catch(() => undefined);
      await onDone();
    } catch (err: unknown) {
      setError(errorText(err));
    } finally {
      if (!opened) {
        setBusy(false);
        setRefused((n) => n + 1);
      }
    }
  };

  // After a refusal the next try starts in the field, wherever the last click was.
  useEffect(() => {
    if (refused > 0) inputRef.current?.focus();
  }, [refused]);

  // Digits typed while nothing else has the focus go to the PIN.
  const submitRef = useRef(submit);
  submitRef.current = submit;
  const pinRef = useRef(pin);
  pinRef.current = pin;
  useEffect(() => {
    if (isPassword) return undefined;
    const onKey = (e: KeyboardEvent) => {
      const target = e.target as HTMLElement | null;
      if (target && target.closest('input, textarea, select, button, a')) return;
      if (e.ctrlKey || e.metaKey || e.altKey) return;
      const p = pinRef.current;
      if (/^[0-9]$/.test(e.key)) p.set(p.value + e.key);
      else if (e.key === 'Backspace') p.set(p.value.slice(0, -1));
      else if (e.key === 'Enter') void submitRef.current();
      else return;
      e.preventDefault();
      inputRef.current?.focus();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [isPassword]);

  return (
    <form ref={formRef} className="lock-form" onSubmit={submit} noValidate>
      {businesses.length > 1 && (
        <BusinessChooser
          t={t}
          businesses={businesses}
          activeId={activeId}
          disabled={busy}
          onChosen={() => {
            setError(null);
            void onDone();
            inputRef.current?.focus();
          }}
          onError={setError}
        />
      )}
      <SecretField
        ref={inputRef}
        label={isPassword ? t('lock_owner_pass') : t('lock_owner_pin')}
        value={pin.value}
        onChange={(v) => {
          setError(null);
          pin.set(v);
        }}
        isPassword={isPassword}
        autoComplete="current-password"
        autoFocus
        // Read-only rather than disabled while the core checks it, so the focus stays.
        readOnly={busy}
        testId="unlock-pin"
      />
      {!isPassword && (
        <PinPad
          label={t('lock_pad')}
          backLabel={t('kp_backspace')}
          disabled={busy}
          onDigit={(d) => {
            setError(null);
            pin.set(pin.value + d);
          }}
          onBack={() => pin.set(pin.value.slice(0, -1))}
        />
      )}
      <LockError message={error} />
      <Button variant="primary" type="submit" className="lock-submit" disabled={busy || tooShort}>
        {busy ? t('lock_unlocking') : t('lock_unlock')}
      </Button>
    </form>
  );
}

function LockError({ message }: { message: string | null }) {
  return (
    <p className="lock-error" role="alert" data-testid="lock-error">
      {message ?? ''}
    </p>
  );
}
