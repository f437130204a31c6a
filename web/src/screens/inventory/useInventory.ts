// Data hooks of the inventory screen: each asks the core and asks again
// when the fields it depends on change.
import { call, type InventoryFilter } from '../../lib/api';
import { useCoreQuery } from '../../lib/useCore';

// Fields whose change can alter anything the inventory shows.
export const INVENTORY_FIELDS = ['products', 'godowns', 'business', 'sales', 'activeBizId', 'locked'] as const;

export function useInventoryView(filter: InventoryFilter) {
  return useCoreQuery(() => call('inventoryView', filter), [JSON.stringify(filter)], INVENTORY_FIELDS);
}

export function useItemDetails(id: string) {
  return useCoreQuery(() => call('itemDetails', id), [id], INVENTORY_FIELDS);
}

export function useGodowns() {
  return useCoreQuery(() => call('godownsView'), [], INVENTORY_FIELDS);
}

export function useSelection(ids: readonly string[]) {
  return useCoreQuery(() => call('inventorySelection', [...ids]), [ids.join('\u0000')], INVENTORY_FIELDS);
}
