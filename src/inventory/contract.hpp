#pragma once
// What the inventory's operations take and give, as the page sees it.
#include "bridge/shape.hpp"

namespace brisko::contract {

// Items and their stock.
BRISKO_SHAPE_TAG(StockReason);
BRISKO_SHAPE_TAG(AdjustKind);
BRISKO_SHAPE_TAG(StockStatusKey);
BRISKO_SHAPE_TAG(StockMoveEntry);
BRISKO_SHAPE_TAG(ItemBatch);
BRISKO_SHAPE_TAG(Item);
BRISKO_SHAPE_TAG(ItemPart);
BRISKO_SHAPE_TAG(NewItem);
BRISKO_SHAPE_TAG(ItemPatch);
BRISKO_SHAPE_TAG(BulkItemPatch);
BRISKO_SHAPE_TAG(ItemIds);
BRISKO_SHAPE_TAG(UnitInfo);
BRISKO_SHAPE_TAG(UnitTable);
BRISKO_SHAPE_TAG(GstRates);
BRISKO_SHAPE_TAG(PackedLine);
BRISKO_SHAPE_TAG(StockStatusView);
BRISKO_SHAPE_TAG(MarginView);

// The list, its figures and one item's details.
BRISKO_SHAPE_TAG(InventorySort);
BRISKO_SHAPE_TAG(InventoryStatus);
BRISKO_SHAPE_TAG(InventoryFilter);
BRISKO_SHAPE_TAG(InventoryRow);
BRISKO_SHAPE_TAG(InventoryValue);
BRISKO_SHAPE_TAG(ExpiringBatch);
BRISKO_SHAPE_TAG(ExpiringBatches);
BRISKO_SHAPE_TAG(GodownEntry);
BRISKO_SHAPE_TAG(GodownEntries);
BRISKO_SHAPE_TAG(InventoryView);
BRISKO_SHAPE_TAG(InventorySelection);
BRISKO_SHAPE_TAG(ItemDetails);
BRISKO_SHAPE_TAG(RemovalShortfall);
BRISKO_SHAPE_TAG(AdjustPreview);
BRISKO_SHAPE_TAG(GodownRow);
BRISKO_SHAPE_TAG(GodownRows);
BRISKO_SHAPE_TAG(DocumentLines);
BRISKO_SHAPE_TAG(OverStockLine);
BRISKO_SHAPE_TAG(OverStockLines);

// The item form.
BRISKO_SHAPE_TAG(ItemForm);
BRISKO_SHAPE_TAG(ItemFormDraft);
BRISKO_SHAPE_TAG(ItemFormHints);

// The stock count.
BRISKO_SHAPE_TAG(StockCountTally);
BRISKO_SHAPE_TAG(TallyOrNone);
BRISKO_SHAPE_TAG(StockCountStep);
BRISKO_SHAPE_TAG(StockCountView);
BRISKO_SHAPE_TAG(StockCounts);

// The product databases.
BRISKO_SHAPE_TAG(CatalogueSourceKey);
BRISKO_SHAPE_TAG(CatalogueHit);
BRISKO_SHAPE_TAG(CatalogueHits);
BRISKO_SHAPE_TAG(CatalogueRequest);
BRISKO_SHAPE_TAG(CatalogueRequests);
BRISKO_SHAPE_TAG(CatalogueFields);
BRISKO_SHAPE_TAG(UnitGuess);

}  // namespace brisko::contract
