import './khata.css';

import { useCallback, useState } from 'react';
import { useNavigate, useParams } from 'react-router';

import { call, errorText } from '../../lib/api';
import { useOp } from '../../lib/useCore';
import { useT } from '../../shell/i18n';
import { PageHeader } from '../../ui/PageHeader';
import { Tabs, tabId, tabPanelId } from '../../ui/Tabs';
import { Toast } from '../../ui/Toast';
import { CollectionsPanel } from './CollectionsPanel';
import { CreditNotesPanel } from './CreditNotesPanel';
import { DuplicatesBanner } from './DuplicatesBanner';
import { PartyKhata } from './PartyKhata';
import { PartyList } from './PartyList';

type Tab = 'parties' | 'collections' | 'notes';

// /crm: every party's udhar, who to chase this week, parties saved twice,
// and the sales returns; /crm/<party id> is one party's khata.
export function KhataScreen() {
  const { partyId } = useParams();
  const [note, setNote] = useState<{ text: string; n: number } | null>(null);
  const tell = useCallback((text: string) => setNote((old) => ({ text, n: (old?.n ?? 0) + 1 })), []);
  const clearNote = useCallback(() => setNote(null), []);
  return (
    <>
      {partyId ? <PartyKhata id={partyId} say={tell} /> : <KhataHome say={tell} />}
      <Toast message={note?.text ?? null} stamp={note?.n} onDone={clearNote} />
    </>
  );
}

function KhataHome({ say }: { say: (text: string) => void }) {
  const t = useT();
  const navigate = useNavigate();
  const [tab, setTab] = useState<Tab>('parties');
  const [search, setSearch] = useState('');
  const view = useOp('khataView', search).data;

  // An unsaved credit buyer becomes a party (created today) the moment its khata is opened.
  const open = useCallback(
    async (key: string) => {
      try {
        const id = await call('saveUnsavedParty', key);
        navigate(`/crm/${encodeURIComponent(id)}`);
      } catch (err: unknown) {
        say(errorText(err));
      }
    },
    [navigate, say],
  );

  const count = view?.collections.rows.length;
  return (
    <section className="page khata" aria-labelledby="kt-title">
      <PageHeader title={t('kt_title')} titleId="kt-title" />
      {view && view.duplicateGroups.length > 0 && <DuplicatesBanner groups={view.duplicateGroups} say={say} />}
      <Tabs<Tab>
        idBase="kt"
        label={t('kt_tabs')}
        items={[
          { key: 'parties', label: t('kt_tab_parties') },
          { key: 'collections', label: count === undefined ? t('kt_tab_collections_plain') : t('kt_tab_collections', { n: count }) },
          { key: 'notes', label: t('kt_tab_notes') },
        ]}
        selected={tab}
        onSelect={setTab}
      />
      <div role="tabpanel" id={tabPanelId('kt', tab)} aria-labelledby={tabId('kt', tab)} className="kt-panel">
        {tab === 'parties' && <PartyList view={view} search={search} onSearch={setSearch} onOpen={(key) => void open(key)} />}
        {tab === 'collections' && <CollectionsPanel view={view} onOpen={(key) => void open(key)} say={say} />}
        {tab === 'notes' && <CreditNotesPanel say={say} />}
      </div>
    </section>
  );
}
