import { Delete } from 'lucide-react';
import { useEffect, useRef } from 'react';

// Holding "back" deletes once at once, then again every 70 ms after 400 ms.
const HOLD_DELAY_MS = 400;
const HOLD_REPEAT_MS = 70;

export function BackKey({ label, onBack }: { label: string; onBack: () => void }) {
  const timers = useRef<{ delay?: number; repeat?: number }>({});
  const backRef = useRef(onBack);
  backRef.current = onBack;

  const stop = () => {
    window.clearTimeout(timers.current.delay);
    window.clearInterval(timers.current.repeat);
    timers.current = {};
  };
  useEffect(() => stop, []);

  return (
    <button
      type="button"
      className="key key-fn"
      aria-label={label}
      title={label}
      data-testid="key-back"
      onPointerDown={(e) => {
        if (e.button !== 0) return;
        e.preventDefault();
        stop();
        e.currentTarget.setPointerCapture?.(e.pointerId);
        backRef.current();
        timers.current.delay = window.setTimeout(() => {
          timers.current.repeat = window.setInterval(() => backRef.current(), HOLD_REPEAT_MS);
        }, HOLD_DELAY_MS);
      }}
      onPointerUp={stop}
      onPointerCancel={stop}
      onLostPointerCapture={stop}
      onContextMenu={(e) => e.preventDefault()}
      onClick={(e) => {
        // A press from the keyboard (Enter or Space on the focused key); pointer
        // presses were handled on the way down.
        if (e.detail === 0) backRef.current();
      }}
    >
      <Delete size={22} strokeWidth={1.75} aria-hidden="true" />
    </button>
  );
}
