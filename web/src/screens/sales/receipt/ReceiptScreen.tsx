import { useNavigate, useParams } from 'react-router';

import { ReceiptDialog } from './ReceiptDialog';

// A sale's receipt by its own address (/sales/receipt/<sale id>), so a
// receipt can be opened from anywhere that knows the sale; closing it goes
// to the sales screen.
export function ReceiptScreen() {
  const { saleId = '' } = useParams();
  const navigate = useNavigate();
  return <ReceiptDialog saleId={saleId} onClose={() => void navigate('/sales')} />;
}
