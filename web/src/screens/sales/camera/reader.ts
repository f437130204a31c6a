// Reading codes from the camera: the browser's own barcode detector where it
// has one (checked on every frame), else the ZXing decoder in the page
// (130 ms between attempts). Both hand over the trimmed text of each read.
import { BarcodeFormat, BrowserMultiFormatReader } from '@zxing/browser';
import { DecodeHintType } from '@zxing/library';

export type CameraState = 'starting' | 'asking' | 'live' | 'denied' | 'blocked' | 'nocam' | 'unsupported';

// The formats a shop meets, in the names of the browser's detector and of ZXing.
const FORMATS: readonly [string, BarcodeFormat][] = [
  ['ean_13', BarcodeFormat.EAN_13],
  ['ean_8', BarcodeFormat.EAN_8],
  ['upc_a', BarcodeFormat.UPC_A],
  ['upc_e', BarcodeFormat.UPC_E],
  ['code_128', BarcodeFormat.CODE_128],
  ['code_39', BarcodeFormat.CODE_39],
  ['code_93', BarcodeFormat.CODE_93],
  ['itf', BarcodeFormat.ITF],
  ['codabar', BarcodeFormat.CODABAR],
  ['qr_code', BarcodeFormat.QR_CODE],
  ['data_matrix', BarcodeFormat.DATA_MATRIX],
  ['rss_14', BarcodeFormat.RSS_14],
  ['rss_expanded', BarcodeFormat.RSS_EXPANDED],
];

const SOFTWARE_GAP_MS = 130;

interface DetectedCode {
  rawValue: string;
}
interface NativeDetector {
  detect(source: HTMLVideoElement): Promise<DetectedCode[]>;
}
interface NativeDetectorClass {
  new (options?: { formats?: string[] }): NativeDetector;
  getSupportedFormats?: () => Promise<string[]>;
}

// The browser's barcode detector, where it has one.
export function nativeDetector(): NativeDetectorClass | null {
  const c = (window as unknown as { BarcodeDetector?: NativeDetectorClass }).BarcodeDetector;
  return typeof c === 'function' ? c : null;
}

// Refusals of the camera in this page: the first one can still be retried
// (the browser asks again), from the second on the browser has stopped asking.
let refusals = 0;

async function permissionState(): Promise<PermissionState | 'unknown'> {
  try {
    const p = await navigator.permissions?.query({ name: 'camera' as PermissionName });
    return p?.state ?? 'unknown';
  } catch {
    return 'unknown';
  }
}

function isRefusal(err: unknown): boolean {
  const name = err instanceof Error || err instanceof DOMException ? err.name : '';
  return name === 'NotAllowedError' || name === 'SecurityError' || name === 'PermissionDeniedError';
}

export interface RunningCamera {
  stop: () => void;
  // Null when the camera has no torch.
  torch: ((on: boolean) => Promise<void>) | null;
}

interface Start {
  video: HTMLVideoElement;
  onState: (state: CameraState) => void;
  onRead: (text: string) => void;
}

// Starts the rear camera into `video` and reads codes until stopped. Every
// outcome is a state; nothing throws.
export async function startCamera({ video, onState, onRead }: Start): Promise<RunningCamera | null> {
  if (!navigator.mediaDevices?.getUserMedia) {
    onState('nocam');
    return null;
  }
  const permission = await permissionState();
  if (permission === 'denied' && refusals > 0) {
    onState('blocked');
    return null;
  }
  onState(permission === 'prompt' ? 'asking' : 'starting');
  let stream: MediaStream;
  try {
    stream = await navigator.mediaDevices.getUserMedia({
      video: { facingMode: 'environment', width: { ideal: 1280 }, height: { ideal: 720 } },
      audio: false,
    });
  } catch (err: unknown) {
    if (isRefusal(err)) {
      refusals += 1;
      onState(refusals >= 2 ? 'blocked' : 'denied');
    } else {
      onState('nocam');
    }
    return null;
  }
  refusals = 0;
  const stopStream = () => stream.getTracks().forEach((t) => t.stop());
  const stopReading = (await readNatively(stream, video, onRead)) ?? readInSoftware(stream, video, onRead);
  if (!stopReading) {
    stopStream();
    onState('unsupported');
    return null;
  }
  onState('live');
  return {
    stop: () => {
      stopReading();
      stopStream();
    },
    torch: torchOf(stream),
  };
}

async function readNatively(stream: MediaStream, video: HTMLVideoElement, onRead: (text: string) => void): Promise<(() => void) | null> {
  const Detector = nativeDetector();
  if (!Detector) return null;
  let detector: NativeDetector;
  try {
    const supported = new Set((await Detector.getSupportedFormats?.()) ?? FORMATS.map(([n]) => n));
    const formats = FORMATS.map(([n]) => n).filter((n) => supported.has(n));
    if (formats.length === 0) return null;
    detector = new Detector({ formats });
  } catch {
    return null;
  }
  video.srcObject = stream;
  await video.play().catch(() => undefined);
  let stopped = false;
  let frame = 0;
  let busy = false;
  const look = () => {
    if (stopped) return;
    frame = requestAnimationFrame(look);
    if (busy || video.readyState < 2) return;
    busy = true;
    detector
      .detect(video)
      .then((found) => {
        const text = found[0]?.rawValue?.trim();
        if (text && !stopped) onRead(text);
      })
      .catch(() => undefined)
      .finally(() => {
        busy = false;
      });
  };
  frame = requestAnimationFrame(look);
  return () => {
    stopped = true;
    cancelAnimationFrame(frame);
  };
}

function readInSoftware(stream: MediaStream, video: HTMLVideoElement, onRead: (text: string) => void): (() => void) | null {
  let controls: { stop: () => void } | null = null;
  let stopped = false;
  try {
    const hints = new Map<DecodeHintType, unknown>([[DecodeHintType.POSSIBLE_FORMATS, FORMATS.map(([, f]) => f)]]);
    const reader = new BrowserMultiFormatReader(hints, { delayBetweenScanAttempts: SOFTWARE_GAP_MS, delayBetweenScanSuccess: SOFTWARE_GAP_MS });
    reader
      .decodeFromStream(stream, video, (result) => {
        const text = result?.getText().trim();
        if (text && !stopped) onRead(text);
      })
      .then((c) => {
        if (stopped) c.stop();
        else controls = c;
      })
      .catch(() => undefined);
  } catch {
    return null;
  }
  return () => {
    stopped = true;
    controls?.stop();
  };
}

function torchOf(stream: MediaStream): RunningCamera['torch'] {
  const track = stream.getVideoTracks()[0];
  const caps = track?.getCapabilities?.() as (MediaTrackCapabilities & { torch?: boolean }) | undefined;
  if (!track || !caps?.torch) return null;
  return (on: boolean) => track.applyConstraints({ advanced: [{ torch: on } as MediaTrackConstraintSet] }).catch(() => undefined);
}
