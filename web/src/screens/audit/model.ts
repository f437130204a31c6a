// The audit screen's filter as the page keeps it, and the fixed choices it
// offers. The filtering itself is the core's (operation auditView).
import type { AuditActorType, AuditEntry, AuditFilter, AuditModuleChip, AuditOutcome, AuditRange, AuditView } from '../../lib/contract/index.gen';

export const PAGE_STEP = 30;

// Every choice filled in, as the core answers it back with the view.
export type AuditScreenFilter = AuditView['filter'];

export const START_FILTER: AuditScreenFilter = {
  module: 'all',
  actorType: '',
  outcome: '',
  range: 'all',
  search: '',
  trace: null,
  limit: PAGE_STEP,
};

export const MODULE_CHIPS: readonly AuditModuleChip[] = ['all', 'sales', 'staff', 'inventory', 'finance', 'security', 'settings'];
export const ACTOR_TYPES: readonly AuditActorType[] = ['owner', 'staff', 'system', 'integration'];
export const OUTCOMES: readonly AuditOutcome[] = ['success', 'failure', 'denied'];
export const RANGES: readonly AuditRange[] = ['all', 'today', 'yesterday', '7days', '30days'];

// Catalogue keys of the closed sets.
export function actorKey(type: AuditActorType): string {
  switch (type) {
    case 'owner':
      return 'aud_actor_owner';
    case 'staff':
      return 'aud_actor_staff';
    case 'system':
      return 'aud_actor_system';
    case 'integration':
      return 'aud_actor_integration';
  }
}

export function outcomeKey(outcome: AuditOutcome): string {
  switch (outcome) {
    case 'success':
      return 'aud_outcome_success';
    case 'failure':
      return 'aud_outcome_failure';
    case 'denied':
      return 'aud_outcome_denied';
  }
}

// What goes to the core; the CSV takes every listed entry, not just the page shown.
export function toCoreFilter(f: AuditScreenFilter): AuditFilter {
  return { module: f.module, actorType: f.actorType, outcome: f.outcome, range: f.range, search: f.search, trace: f.trace, limit: f.limit };
}

// The catalogue key of an entry's source (a closed set).
export function sourceKey(source: AuditEntry['source']): string {
  return `aud_source_${source}`;
}

// An entity type or a changed field as the catalogue names it, when it does
// ("stockAt" is aud_field_stock_at); the core's own word otherwise, as for
// any field of a record this page does not know.
export function namedKey(prefix: string, word: string): string {
  return `${prefix}${word.replace(/[A-Z]/g, (c) => `_${c.toLowerCase()}`).replace(/-/g, '_')}`;
}
