#pragma once
// What the document operations take and give, as the page sees it.
#include "bridge/shape.hpp"

namespace brisko::contract {

BRISKO_SHAPE_TAG(ReceiptView);
BRISKO_SHAPE_TAG(ReceiptQr);
BRISKO_SHAPE_TAG(ReceiptPrefsPatch);
BRISKO_SHAPE_TAG(ReceiptStyle);

}  // namespace brisko::contract
