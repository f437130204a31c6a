#include "bridge/registry.hpp"

namespace brisko {

void registerBillingOperations(Registry& r) { (void)r; }

}  // namespace brisko
