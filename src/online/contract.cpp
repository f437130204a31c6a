#include "online/contract.hpp"

namespace brisko::contract {

using namespace shapes;

// The district of the code's first post office, and its state.
BRISKO_INLINE_SHAPE(PinPlace, object({{"city", text()}, {"state", text()}}))

BRISKO_SHAPE(CatalogueSourceKey, oneOf({"food", "beauty"}))
BRISKO_SHAPE(CatalogueHit, object({
                               {"barcode", text()},
                               {"name", text()},
                               {"brand", text()},
                               {"quantity", text()},
                               {"image", nullable(text())},
                               {"source", CatalogueSourceKey::shape()},
                               {"sourceLabel", text()},
                           }))
BRISKO_INLINE_SHAPE(CatalogueHits, listOf(CatalogueHit::shape()))

}  // namespace brisko::contract
