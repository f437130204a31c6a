import './sales.css';

import { Plus, ScanBarcode } from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';

import { useOp } from '../../lib/useCore';
import { useSay, useT } from '../../shell/i18n';
import { useShortcut, useShortcuts } from '../../shell/shortcuts/ShortcutProvider';
import { Button } from '../../ui/Button';
import { PageHeader } from '../../ui/PageHeader';
import { Tabs, tabId, tabPanelId } from '../../ui/Tabs';
import { Toast } from '../../ui/Toast';
import { CollectDialog } from './CollectDialog';
import { CreditPanel } from './CreditPanel';
import { HistoryPanel } from './HistoryPanel';
import { ProductFormDialog } from './ProductFormDialog';
import { ProductTiles } from './ProductTiles';
import { QuickSaleDialog } from './QuickSaleDialog';
import { ReceiptDialog } from './receipt/ReceiptDialog';
import { SaleDetailDialog } from './SaleDetailDialog';
import { ScanSell } from './scan/ScanSell';

type Tab = 'history' | 'credit';

type Opened =
  | { kind: 'scan' }
  | { kind: 'quick' }
  | { kind: 'detail'; id: string }
  | { kind: 'collect'; id: string }
  | { kind: 'receipt'; id: string; back?: Opened }
  | { kind: 'product'; id: string | null };

const AUTO_KEY = 'posAuto';

// The counter: ring up a sale, look back at what sold, chase what is owed,
// and keep the shelf count right.
export function SalesScreen() {
  const t = useT();
  const { say } = useSay();
  const saleKey = useShortcuts().comboFor('sale.new');
  const [tab, setTab] = useState<Tab>('history');
  const [opened, setOpened] = useState<Opened | null>(null);
  const [note, setNote] = useState<{ text: string; n: number } | null>(null);
  const tell = useCallback((text: string) => setNote((old) => ({ text, n: (old?.n ?? 0) + 1 })), []);
  const clearNote = useCallback(() => setNote(null), []);
  // Scan & sell covers the screen and says its own words: a note of the
  // screen beneath would sit over its pay button.
  useEffect(() => {
    if (opened?.kind === 'scan') setNote(null);
  }, [opened]);

  const sales = useOp('salesView').data;
  const credit = useOp('creditView').data;
  const sellsProducts = sales ? sales.sellsProducts : true;

  const openSale = useCallback(() => setOpened(sellsProducts ? { kind: 'scan' } : { kind: 'quick' }), [sellsProducts]);
  useShortcut('sale.new', openSale);

  // A touch screen at a shop with barcoded stock opens Scan & sell by itself, once a session.
  useEffect(() => {
    if (!sales?.opensScanByItself || !window.matchMedia('(pointer: coarse)').matches) return;
    try {
      if (window.sessionStorage.getItem(AUTO_KEY) === '1') return;
      window.sessionStorage.setItem(AUTO_KEY, '1');
    } catch {
      return;
    }
    setOpened({ kind: 'scan' });
  }, [sales?.opensScanByItself]);

  const receipt = (id: string, back?: Opened) => () => setOpened({ kind: 'receipt', id, back });
  const close = () => setOpened((o) => (o?.kind === 'receipt' && o.back ? o.back : null));

  const creditLabel = credit ? say(credit.creditTab, `Credit (${credit.totalText})`) : t('ss_tab_credit');
  return (
    <section className="page sales" aria-labelledby="sl-title">
      <PageHeader title={t('ss_title')} titleId="sl-title">
        <Button icon={<Plus size={16} aria-hidden="true" />} onClick={() => setOpened({ kind: 'quick' })} data-testid="sl-new-sale" hint={sellsProducts ? undefined : saleKey || undefined}>
          {t('ss_new_sale')}
        </Button>
        {sellsProducts && (
          <Button variant="primary" icon={<ScanBarcode size={16} aria-hidden="true" />} onClick={() => setOpened({ kind: 'scan' })} data-testid="sl-open-scan" hint={saleKey || undefined}>
            {t('ss_scan_sell')}
          </Button>
        )}
      </PageHeader>

      <Tabs<Tab>
        idBase="sl"
        label={t('ss_tabs')}
        items={[
          { key: 'history', label: t('ss_tab_history') },
          { key: 'credit', label: creditLabel },
        ]}
        selected={tab}
        onSelect={setTab}
      />
      <div role="tabpanel" id={tabPanelId('sl', tab)} aria-labelledby={tabId('sl', tab)}>
        {tab === 'history' && <HistoryPanel view={sales} onOpen={(id) => setOpened({ kind: 'detail', id })} />}
        {tab === 'credit' && <CreditPanel view={credit} onOpen={(id) => setOpened({ kind: 'detail', id })} onCollect={(id) => setOpened({ kind: 'collect', id })} say={tell} />}
      </div>

      {sellsProducts && <ProductTiles onAdd={() => setOpened({ kind: 'product', id: null })} onEdit={(id) => setOpened({ kind: 'product', id })} say={tell} />}

      {opened?.kind === 'scan' && <ScanSell onClose={() => setOpened(null)} onReceipt={(id) => setOpened({ kind: 'receipt', id, back: { kind: 'scan' } })} />}
      {opened?.kind === 'quick' && (
        <QuickSaleDialog
          sellsOnlyServices={!sellsProducts}
          onClose={() => setOpened(null)}
          onSaved={(id, printNow) => {
            tell(t('ss_sale_saved'));
            setOpened(printNow ? { kind: 'receipt', id } : null);
          }}
        />
      )}
      {opened?.kind === 'detail' && <SaleDetailDialog id={opened.id} onClose={() => setOpened(null)} onReceipt={receipt(opened.id, opened)} say={tell} />}
      {opened?.kind === 'collect' && <CollectDialog id={opened.id} onClose={() => setOpened(null)} say={tell} />}
      {opened?.kind === 'product' && <ProductFormDialog id={opened.id} onClose={() => setOpened(null)} say={tell} />}
      {opened?.kind === 'receipt' && <ReceiptDialog saleId={opened.id} onClose={close} />}
      <Toast message={note?.text ?? null} stamp={note?.n} onDone={clearNote} />
    </section>
  );
}
