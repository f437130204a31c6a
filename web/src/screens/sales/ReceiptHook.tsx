import { lazy, Suspense, type ComponentType } from 'react';

interface ReceiptProps {
  saleId: string;
  onClose: () => void;
}

// The receipt dialog lives in its own folder; until it is there the screens
// offer no receipt button rather than a broken one.
const found = import.meta.glob<{ ReceiptDialog: ComponentType<ReceiptProps> }>('./receipt/ReceiptDialog.tsx');
const load = found['./receipt/ReceiptDialog.tsx'];
const Receipt = load ? lazy(() => load().then((m) => ({ default: m.ReceiptDialog }))) : null;

export const receiptsShown = Receipt !== null;

export function ReceiptView(props: ReceiptProps) {
  if (!Receipt) return null;
  return (
    <Suspense fallback={null}>
      <Receipt {...props} />
    </Suspense>
  );
}
