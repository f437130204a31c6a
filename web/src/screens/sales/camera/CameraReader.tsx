import { Camera, CameraOff, Flashlight, FlashlightOff, RefreshCw } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';

import { useT } from '../../../shell/i18n';
import { Button } from '../../../ui/Button';
import { beep } from './beep';
import { startCamera, type CameraState, type RunningCamera } from './reader';
import { SameCodeRule } from './sameCode';

interface Props {
  // The camera runs only while active (it is let go of otherwise).
  active: boolean;
  onCode: (text: string) => void;
  onState?: (state: CameraState) => void;
}

// The viewfinder of the rear camera with what it is doing said in words.
// Each new code beeps, buzzes and goes to onCode; a code still in view is
// not taken twice. When the camera cannot run, typed entry below it still works.
export function CameraReader({ active, onCode, onState }: Props) {
  const t = useT();
  const video = useRef<HTMLVideoElement>(null);
  const [state, setState] = useState<CameraState>('starting');
  const [attempt, setAttempt] = useState(0);
  const [torch, setTorch] = useState<{ set: (on: boolean) => Promise<void>; on: boolean } | null>(null);
  const handlers = useRef({ onCode, onState });
  handlers.current = { onCode, onState };

  useEffect(() => {
    const v = video.current;
    if (!active || !v) return undefined;
    let running: RunningCamera | null = null;
    let gone = false;
    const rule = new SameCodeRule();
    const show = (s: CameraState) => {
      if (gone) return;
      setState(s);
      handlers.current.onState?.(s);
    };
    void startCamera({
      video: v,
      onState: show,
      onRead: (text) => {
        if (gone || !rule.take(text, performance.now())) return;
        beep();
        handlers.current.onCode(text);
      },
    }).then((r) => {
      if (gone) r?.stop();
      else {
        running = r;
        setTorch(r?.torch ? { set: r.torch, on: false } : null);
      }
    });
    return () => {
      gone = true;
      running?.stop();
      setTorch(null);
    };
  }, [active, attempt]);

  const retry = () => setAttempt((n) => n + 1);
  const live = state === 'live';
  return (
    <div className={`sl-camera is-${state}`} data-testid="sl-camera" data-state={state}>
      <video ref={video} className="sl-camera-video" muted playsInline aria-label={t('ss_cam_view')} hidden={!live} />
      {!live && <CameraMessage state={state} onRetry={retry} />}
      {live && torch && (
        <Button
          variant="secondary"
          className="sl-camera-torch"
          icon={torch.on ? <FlashlightOff size={16} aria-hidden="true" /> : <Flashlight size={16} aria-hidden="true" />}
          onClick={() => {
            const on = !torch.on;
            void torch.set(on);
            setTorch({ ...torch, on });
          }}
        >
          {torch.on ? t('ss_cam_torch_off') : t('ss_cam_torch_on')}
        </Button>
      )}
    </div>
  );
}

function CameraMessage({ state, onRetry }: { state: CameraState; onRetry: () => void }) {
  const t = useT();
  const icon = state === 'starting' || state === 'asking' ? <Camera size={28} aria-hidden="true" /> : <CameraOff size={28} aria-hidden="true" />;
  const lines: Record<Exclude<CameraState, 'live'>, { title: string; text?: string }> = {
    starting: { title: t('ss_cam_starting') },
    asking: { title: t('ss_cam_asking'), text: t('ss_cam_asking_text') },
    denied: { title: t('ss_cam_denied'), text: t('ss_cam_denied_text') },
    blocked: { title: t('ss_cam_blocked'), text: t('ss_cam_blocked_text') },
    nocam: { title: t('ss_cam_nocam'), text: t('ss_cam_nocam_text') },
    unsupported: { title: t('ss_cam_unsupported'), text: t('ss_cam_unsupported_text') },
  };
  const said = lines[state as Exclude<CameraState, 'live'>];
  return (
    <div className="sl-camera-message" role="status">
      {icon}
      <strong>{said.title}</strong>
      {said.text && <span>{said.text}</span>}
      {state === 'denied' && (
        <>
          <Button icon={<RefreshCw size={16} aria-hidden="true" />} onClick={onRetry} data-testid="sl-cam-retry">
            {t('ss_cam_retry')}
          </Button>
          <span className="muted">{t('ss_cam_type_below')}</span>
        </>
      )}
      {state === 'blocked' && (
        <Button icon={<RefreshCw size={16} aria-hidden="true" />} onClick={onRetry} data-testid="sl-cam-retry">
          {t('ss_cam_check_again')}
        </Button>
      )}
    </div>
  );
}
