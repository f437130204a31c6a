// Scanning codes with the camera, where the browser has a barcode detector
// and the machine a camera. A hand scanner needs none of this: it types the
// code into the focused field like a keyboard.
import { Camera, CameraOff } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';

import type { Translate } from '../../shell/i18n';
import { Button } from '../../ui/Button';

interface DetectedCode {
  rawValue: string;
}
interface Detector {
  detect(source: HTMLVideoElement): Promise<DetectedCode[]>;
}
type DetectorClass = new (options?: { formats?: string[] }) => Detector;

function detectorClass(): DetectorClass | null {
  const c = (window as unknown as { BarcodeDetector?: DetectorClass }).BarcodeDetector;
  return typeof c === 'function' ? c : null;
}

// True once it is known that both a barcode detector and a camera exist.
export function useCameraScanning(): boolean {
  const [can, setCan] = useState(false);
  useEffect(() => {
    let live = true;
    if (!detectorClass() || !navigator.mediaDevices?.enumerateDevices) return undefined;
    navigator.mediaDevices
      .enumerateDevices()
      .then((devices) => {
        if (live) setCan(devices.some((d) => d.kind === 'videoinput'));
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);
  return can;
}

const SCAN_EVERY_MS = 300;
// The same code seen again within this time is the same scan.
const SAME_SCAN_MS = 1500;

interface Props {
  t: Translate;
  onCode: (code: string) => void;
  // Stop after the first code (a form field) or keep scanning (a stock count).
  once?: boolean;
}

// A camera button that opens a small viewfinder and hands over each code it reads.
export function CameraScan({ t, onCode, once }: Props) {
  const can = useCameraScanning();
  const [on, setOn] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const video = useRef<HTMLVideoElement>(null);
  const onCodeRef = useRef(onCode);
  onCodeRef.current = onCode;

  useEffect(() => {
    if (!on) return undefined;
    const Detector = detectorClass();
    if (!Detector) return undefined;
    let stream: MediaStream | null = null;
    let timer: number | undefined;
    let stopped = false;
    let last = { code: '', at: 0 };
    const detector = new Detector();
    const tick = async () => {
      const v = video.current;
      if (stopped || !v) return;
      try {
        const found = v.readyState >= 2 ? await detector.detect(v) : [];
        const code = found[0]?.rawValue?.trim();
        const now = Date.now();
        if (code && (code !== last.code || now - last.at > SAME_SCAN_MS)) {
          last = { code, at: now };
          onCodeRef.current(code);
          if (once) {
            setOn(false);
            return;
          }
        } else if (code) {
          last.at = now;
        }
      } catch {
        // A frame the detector could not read; the next one may do.
      }
      timer = window.setTimeout(() => void tick(), SCAN_EVERY_MS);
    };
    navigator.mediaDevices
      .getUserMedia({ video: { facingMode: 'environment' }, audio: false })
      .then(async (s) => {
        if (stopped) {
          s.getTracks().forEach((tr) => tr.stop());
          return;
        }
        stream = s;
        if (video.current) {
          video.current.srcObject = s;
          await video.current.play().catch(() => undefined);
        }
        void tick();
      })
      .catch(() => {
        setError(t('bc_camera_failed'));
        setOn(false);
      });
    return () => {
      stopped = true;
      window.clearTimeout(timer);
      stream?.getTracks().forEach((tr) => tr.stop());
    };
  }, [on, once, t]);

  if (!can) return null;
  return (
    <div className="bc-camera">
      <Button
        variant="ghost"
        icon={on ? <CameraOff size={16} aria-hidden="true" /> : <Camera size={16} aria-hidden="true" />}
        onClick={() => {
          setError(null);
          setOn((v) => !v);
        }}
      >
        {on ? t('bc_camera_stop') : t('bc_camera')}
      </Button>
      {on && <video ref={video} className="bc-video" muted playsInline aria-label={t('bc_camera_view')} />}
      {error && <p className="field-error">{error}</p>}
    </div>
  );
}
