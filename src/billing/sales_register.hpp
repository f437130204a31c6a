#pragma once
// The sales counter's operations; registered by the billing area.
namespace brisko {
class Registry;
void registerSalesOperations(Registry& r);
}  // namespace brisko
