#pragma once
// What the vault's operations take and give, as the page sees it.
#include "bridge/shape.hpp"

namespace brisko::contract {

BRISKO_SHAPE_TAG(BusinessEntry);
BRISKO_SHAPE_TAG(SetupOptions);
BRISKO_SHAPE_TAG(NewBusinessProfile);
BRISKO_SHAPE_TAG(PinChangeOutcome);
BRISKO_SHAPE_TAG(PinRules);

}  // namespace brisko::contract
