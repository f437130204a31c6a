import { useEffect, useRef } from 'react';

import { call } from '../../lib/api';
import { useOp } from '../../lib/useCore';

// Work of a signed-in device that shows nothing of its own: the hello to
// the service (with this screen's size), the notices the core found new
// (each shown once as a system notification), and crash reports of the page
// (the core decides which go out).
export function AccountServices({ uid }: { uid: string | null }) {
  const contacted = useRef<string | null>(null);
  useEffect(() => {
    if (!uid || contacted.current === uid) return;
    contacted.current = uid;
    call('startServiceContact', `${window.screen.width}x${window.screen.height}`).catch(() => undefined);
  }, [uid]);

  const notices = useOp('serviceNotices').data;
  const shown = useRef(0);
  useEffect(() => {
    if (!notices || notices.rev <= shown.current) return;
    shown.current = notices.rev;
    if (!('Notification' in window)) return;
    const show = () => {
      for (const n of notices.items) new Notification(n.title, { body: n.body, tag: n.id });
    };
    if (Notification.permission === 'granted') show();
    else if (Notification.permission !== 'denied') Notification.requestPermission().then((p) => p === 'granted' && show());
  }, [notices]);

  useEffect(() => {
    const report = (message: string, stack: string, rejection: boolean) =>
      call('reportCrash', message, stack, location.pathname, rejection).catch(() => undefined);
    const onError = (e: ErrorEvent) => report(String(e.message ?? ''), String(e.error?.stack ?? ''), false);
    const onRejection = (e: PromiseRejectionEvent) => {
      const reason = e.reason as { message?: unknown; stack?: unknown } | undefined;
      report(String(reason?.message ?? reason ?? ''), String(reason?.stack ?? ''), true);
    };
    window.addEventListener('error', onError);
    window.addEventListener('unhandledrejection', onRejection);
    return () => {
      window.removeEventListener('error', onError);
      window.removeEventListener('unhandledrejection', onRejection);
    };
  }, []);
  return null;
}
