import { X } from 'lucide-react';
import { useLayoutEffect, useRef, type ReactNode } from 'react';

import { useT } from './i18n';

interface Props {
  title: string;
  // Called when the dialog asks to close (Esc, the close button, a click beside it).
  onClose: () => void;
  children: ReactNode;
  className?: string;
  testId?: string;
  // The dialog's description, read out after the title.
  describedBy?: string;
}

let nextId = 0;

// A modal dialog over the screen: the focus stays inside while it is open
// (on the element marked data-autofocus, else the first control), Esc closes
// it, and the focus goes back where it was. Render it only while open.
export function Dialog({ title, onClose, children, className, testId, describedBy }: Props) {
  const t = useT();
  const ref = useRef<HTMLDialogElement>(null);
  const titleId = useRef(`dialog-title-${++nextId}`).current;
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  useLayoutEffect(() => {
    const d = ref.current;
    if (!d) return undefined;
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    if (!d.open) d.showModal();
    // The field marked for it takes the focus rather than the close button.
    d.querySelector<HTMLElement>('[data-autofocus]')?.focus();
    return () => {
      if (d.open) d.close();
      before?.focus({ preventScroll: true });
    };
  }, []);

  return (
    <dialog
      ref={ref}
      className={`shell-dialog${className ? ` ${className}` : ''}`}
      aria-labelledby={titleId}
      aria-describedby={describedBy}
      data-testid={testId}
      onCancel={(e) => {
        // Esc: the owner of the dialog decides (it unmounts it).
        e.preventDefault();
        closeRef.current();
      }}
      onMouseDown={(e) => {
        if (e.target === ref.current) closeRef.current();
      }}
    >
      <div className="shell-dialog-head">
        <h2 id={titleId} className="shell-dialog-title">
          {title}
        </h2>
        <button type="button" className="icon-button" aria-label={t('nav_close')} onClick={() => closeRef.current()}>
          <X size={18} aria-hidden="true" />
        </button>
      </div>
      {children}
    </dialog>
  );
}
