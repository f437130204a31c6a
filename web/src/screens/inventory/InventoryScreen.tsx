import './inventory.css';

import { ClipboardCheck, Plus, Warehouse, Tags } from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';
import { useLocation, useNavigate } from 'react-router';

import { call, errorText } from '../../lib/api';
import { useT } from '../../shell/i18n';
import { requestedAction, type InventoryAction } from '../../shell/places';
import { Button } from '../../ui/Button';
import { PageHeader } from '../../ui/PageHeader';
import { Toast } from '../../ui/Toast';
import { AdjustDialog } from './AdjustDialog';
import { BulkDialog } from './BulkDialog';
import { CategoryManager } from './CategoryManager';
import { GodownManager } from './GodownManager';
import { InventoryAlerts } from './InventoryAlerts';
import { InventoryFigures } from './InventoryFigures';
import { InventoryList } from './InventoryList';
import { InventoryToolbar } from './InventoryToolbar';
import { ItemDetailsDialog } from './ItemDetailsDialog';
import { ItemFormDialog } from './ItemFormDialog';
import { PAGE_SIZE, START_FILTER, type ListFilter } from './model';
import { SelectionBar } from './SelectionBar';
import { StockCountDialog } from './StockCountDialog';
import { useInventoryView } from './useInventory';

// What is open over the list. A dialog opened from an item's details goes
// back to those details when it closes.
export type Opened =
  | { kind: 'form'; id: string | null; back?: Opened }
  | { kind: 'details'; id: string }
  | { kind: 'adjust'; id: string; back?: Opened }
  | { kind: 'count' }
  | { kind: 'godowns' }
  | { kind: 'categories' }
  | { kind: 'bulk' };

const OPENS: Record<InventoryAction, Opened> = {
  add: { kind: 'form', id: null },
  count: { kind: 'count' },
  godowns: { kind: 'godowns' },
  categories: { kind: 'categories' },
};

// The inventory: what the business sells, its stock and where it lies.
export function InventoryScreen() {
  const t = useT();
  const [filter, setFilter] = useState<ListFilter>(START_FILTER);
  const [limit, setLimit] = useState(PAGE_SIZE);
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [opened, setOpened] = useState<Opened | null>(null);
  const [note, setNote] = useState<{ text: string; n: number } | null>(null);
  const say = useCallback((text: string) => setNote((old) => ({ text, n: (old?.n ?? 0) + 1 })), []);
  const clearNote = useCallback(() => setNote(null), []);

  // Reached from the search with one of the screen's actions: open it, once.
  const location = useLocation();
  const navigate = useNavigate();
  const asked = requestedAction('/inventory', location.state);
  useEffect(() => {
    if (!asked) return;
    setOpened(OPENS[asked]);
    void navigate(location.pathname, { replace: true, state: null });
  }, [asked, location.pathname, navigate]);

  const view = useInventoryView({ ...filter, offset: 0, limit });
  const data = view.data;

  const change = (patch: Partial<ListFilter>) => {
    setFilter((f) => ({ ...f, ...patch }));
    setLimit(PAGE_SIZE);
  };

  // Escape clears the selection when nothing is open over the list.
  useEffect(() => {
    if (!selected.size || opened) return undefined;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape' && !e.defaultPrevented) setSelected(new Set());
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [selected, opened]);

  const toggle = (id: string) =>
    setSelected((s) => {
      const next = new Set(s);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });

  const selectAll = async () => {
    try {
      setSelected(new Set(await call('filterInventory', filter)));
    } catch (err: unknown) {
      say(errorText(err));
    }
  };

  const close = () => setOpened((o) => (o && 'back' in o && o.back ? o.back : null));

  const tracked = data?.tracked ?? 0;
  return (
    <section className="page inventory" aria-labelledby="iv-title">
      <PageHeader
        title={t('iv_title')}
        titleId="iv-title"
        sub={data ? (tracked === 0 ? t('iv_nothing') : t(tracked === 1 ? 'iv_tracked_one' : 'iv_tracked', { n: tracked })) : undefined}
      >
        <Button icon={<ClipboardCheck size={16} aria-hidden="true" />} onClick={() => setOpened({ kind: 'count' })} data-testid="iv-count">
          {t('iv_count')}
        </Button>
        <Button icon={<Warehouse size={16} aria-hidden="true" />} onClick={() => setOpened({ kind: 'godowns' })} data-testid="iv-godowns">
          {t('iv_godowns')}
        </Button>
        <Button icon={<Tags size={16} aria-hidden="true" />} onClick={() => setOpened({ kind: 'categories' })} data-testid="iv-categories">
          {t('iv_categories')}
        </Button>
        <Button variant="primary" icon={<Plus size={16} aria-hidden="true" />} onClick={() => setOpened({ kind: 'form', id: null })} data-testid="iv-add">
          {t('iv_add')}
        </Button>
      </PageHeader>

      <InventoryFigures t={t} view={data} />
      {data && <InventoryAlerts t={t} view={data} onShow={(status) => change({ status })} onItem={(id) => setOpened({ kind: 'details', id })} />}

      <InventoryToolbar t={t} view={data} filter={filter} onChange={change} />

      {view.error && (
        <p className="field-error" role="alert">
          {view.error}
        </p>
      )}

      {selected.size > 0 && (
        <SelectionBar
          t={t}
          ids={[...selected]}
          listed={data?.total ?? 0}
          onSelectAll={() => void selectAll()}
          onClear={() => setSelected(new Set())}
          onBulk={() => setOpened({ kind: 'bulk' })}
        />
      )}

      <InventoryList
        t={t}
        view={data}
        loading={view.loading}
        filter={filter}
        selected={selected}
        onToggle={toggle}
        onOpen={(id) => setOpened({ kind: 'details', id })}
        onAdjust={(id) => setOpened({ kind: 'adjust', id })}
        onAdd={() => setOpened({ kind: 'form', id: null })}
        onClearFilters={() => change(START_FILTER)}
        onMore={() => setLimit((n) => n + PAGE_SIZE)}
      />

      {opened?.kind === 'form' && <ItemFormDialog id={opened.id} onClose={close} say={say} />}
      {opened?.kind === 'details' && (
        <ItemDetailsDialog
          id={opened.id}
          godowns={data?.godowns ?? []}
          onClose={close}
          onEdit={() => setOpened({ kind: 'form', id: opened.id, back: opened })}
          onAdjust={() => setOpened({ kind: 'adjust', id: opened.id, back: opened })}
          say={say}
        />
      )}
      {opened?.kind === 'adjust' && <AdjustDialog id={opened.id} godowns={data?.godowns ?? []} onClose={close} say={say} />}
      {opened?.kind === 'count' && <StockCountDialog onClose={close} say={say} />}
      {opened?.kind === 'godowns' && <GodownManager onClose={close} say={say} />}
      {opened?.kind === 'categories' && <CategoryManager categories={data?.categories ?? []} onClose={close} say={say} />}
      {opened?.kind === 'bulk' && (
        <BulkDialog
          ids={[...selected]}
          categories={data?.categories ?? []}
          onClose={close}
          onDone={() => setSelected(new Set())}
          say={say}
        />
      )}
      <Toast message={note?.text ?? null} stamp={note?.n} onDone={clearNote} />
    </section>
  );
}
