#include "bridge/registry.hpp"

namespace brisko {

void registerCoreOperations(Registry& r) { (void)r; }

}  // namespace brisko
