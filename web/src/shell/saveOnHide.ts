import { callAsPageLeaves } from '../lib/api';

// Whatever is still waiting to be saved is written when the window is hidden
// or closed, rather than when the save timer would next run.
export function saveWhenHidden(): () => void {
  const onVisibility = () => {
    if (document.visibilityState === 'hidden') callAsPageLeaves('flushSave');
  };
  const onPageHide = () => callAsPageLeaves('flushSave');
  document.addEventListener('visibilitychange', onVisibility);
  window.addEventListener('pagehide', onPageHide);
  return () => {
    document.removeEventListener('visibilitychange', onVisibility);
    window.removeEventListener('pagehide', onPageHide);
  };
}
