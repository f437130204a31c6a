#pragma once
// What the host's own operations take, as the page sees it.
#include "bridge/shape.hpp"

namespace brisko::contract {

BRISKO_SHAPE_TAG(FileContent);
BRISKO_SHAPE_TAG(FileEncoding);

}  // namespace brisko::contract
