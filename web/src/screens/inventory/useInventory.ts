// Data hooks of the inventory screen: each asks the core and asks again
// when the fields its operation follows change.
import type { InventoryFilter } from '../../lib/contract/index.gen';
import { useOp } from '../../lib/useCore';

export function useInventoryView(filter: InventoryFilter) {
  return useOp('inventoryView', filter);
}

export function useItemDetails(id: string) {
  return useOp('itemDetails', id);
}

export function useGodowns() {
  return useOp('godownsView');
}

export function useSelection(ids: readonly string[]) {
  return useOp('inventorySelection', ids);
}
