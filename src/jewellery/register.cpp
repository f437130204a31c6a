// The jewellery trade's part of the registry: its exported starting values.
#include "bridge/registry.hpp"
#include "jewellery/defaults.hpp"

namespace brisko {

void registerJewelleryOperations(Registry& r) {
  r.exportDefault("DEFAULT_PURITIES", defaultPurities());
  r.exportDefault("JEWELLERY_METALS", jewelleryMetals());
  r.exportDefault("DEFAULT_JEWELLERY_CONFIG", defaultJewelleryConfig());
}

}  // namespace brisko
