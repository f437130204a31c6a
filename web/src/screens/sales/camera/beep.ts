// The short sound and buzz of a code the camera took, so the person at the
// counter knows without looking at the screen.
let audio: AudioContext | null = null;

function context(): AudioContext | null {
  if (audio) return audio;
  const Ctx = window.AudioContext ?? (window as unknown as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;
  if (!Ctx) return null;
  try {
    audio = new Ctx();
  } catch {
    return null;
  }
  return audio;
}

// A square wave at 1046 Hz: rising to 0.18 in 10 ms, fading out by 130 ms,
// stopped at 140 ms; and a 45 ms vibration where the device has one.
export function beep(): void {
  const ctx = context();
  if (ctx) {
    try {
      if (ctx.state === 'suspended') void ctx.resume().catch(() => undefined);
      const now = ctx.currentTime;
      const osc = ctx.createOscillator();
      const gain = ctx.createGain();
      osc.type = 'square';
      osc.frequency.value = 1046;
      gain.gain.setValueAtTime(0, now);
      gain.gain.linearRampToValueAtTime(0.18, now + 0.01);
      gain.gain.linearRampToValueAtTime(0, now + 0.13);
      osc.connect(gain).connect(ctx.destination);
      osc.start(now);
      osc.stop(now + 0.14);
    } catch {
      // No sound this time; the flash on screen still says the code was taken.
    }
  }
  try {
    navigator.vibrate?.(45);
  } catch {
    // Vibration refused (no user gesture yet): nothing to report.
  }
}
