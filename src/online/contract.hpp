#pragma once
// What the operations that ask public web services give, as the page sees it.
#include "bridge/shape.hpp"
// A product database's hits are the inventory's shapes.
#include "inventory/contract.hpp"

namespace brisko::contract {

BRISKO_SHAPE_TAG(PinPlace);

}  // namespace brisko::contract
