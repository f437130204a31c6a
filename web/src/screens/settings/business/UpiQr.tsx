import qrcode from 'qrcode-generator';
import { useMemo } from 'react';

interface Props {
  // The payment address to encode (upi://pay?...), as the core wrote it.
  payload: string;
  size?: number;
  label: string;
}

// A QR code of the UPI payment address, drawn as one SVG path.
export function UpiQr({ payload, size = 168, label }: Props) {
  const { path, count } = useMemo(() => {
    const qr = qrcode(0, 'M');
    qr.addData(payload, 'Byte');
    qr.make();
    const n = qr.getModuleCount();
    let d = '';
    for (let r = 0; r < n; r++) {
      for (let c = 0; c < n; c++) if (qr.isDark(r, c)) d += `M${c + 4} ${r + 4}h1v1h-1z`;
    }
    return { path: d, count: n + 8 };
  }, [payload]);
  return (
    <svg
      className="upi-qr"
      width={size}
      height={size}
      viewBox={`0 0 ${count} ${count}`}
      role="img"
      aria-label={label}
      shapeRendering="crispEdges"
      data-testid="upi-qr"
      data-payload={payload}
    >
      <rect width={count} height={count} fill="#ffffff" />
      <path d={path} fill="#000000" />
    </svg>
  );
}
