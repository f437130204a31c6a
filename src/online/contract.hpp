#pragma once
// What the operations that ask public web services give, as the page sees it.
#include "bridge/shape.hpp"

namespace brisko::contract {

BRISKO_SHAPE_TAG(PinPlace);
// A product database's hit, as inventory/catalogue.cpp reads it.
BRISKO_SHAPE_TAG(CatalogueSourceKey);
BRISKO_SHAPE_TAG(CatalogueHit);
BRISKO_SHAPE_TAG(CatalogueHits);

}  // namespace brisko::contract
