// A camera sees the same code on many frames while the pack is held up: the
// same text read again within this time is the same scan.
export const SAME_CODE_MS = 900;

// Remembers the last text read and when it was last seen; a repeat counts
// only after the code has been out of sight for SAME_CODE_MS, so holding a
// pack under the camera adds it once.
export class SameCodeRule {
  private last = '';
  private seen = -Infinity;

  // Whether a read of `text` at `now` (ms) is a new scan.
  take(text: string, now: number): boolean {
    const repeat = text === this.last && now - this.seen < SAME_CODE_MS;
    this.last = text;
    this.seen = now;
    return !repeat;
  }
}
