#pragma once
// The jewellery trade's starting values: the purities, the metals and the
// settings a new jewellery business begins with.
#include "core/json.hpp"

namespace brisko {

const Json& defaultPurities();         // DEFAULT_PURITIES: [{metal, label, factor}]
const Json& jewelleryMetals();         // JEWELLERY_METALS
const Json& defaultJewelleryConfig();  // DEFAULT_JEWELLERY_CONFIG

}  // namespace brisko
