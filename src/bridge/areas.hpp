#pragma once
// Each area lists its operations in its own register.cpp; this is the index.
namespace brisko {

class Registry;

void registerCoreOperations(Registry& r);     // src/core/register.cpp
void registerVaultOperations(Registry& r);    // src/core/vault/register.cpp
void registerBillingOperations(Registry& r);  // src/billing/register.cpp
void registerAuditOperations(Registry& r);    // src/audit/register.cpp
void registerInventoryOperations(Registry& r);  // src/inventory/register.cpp
void registerHostOperations(Registry& r);     // src/host/register.cpp
void registerShellOperations(Registry& r);    // src/shell/register.cpp
void registerProfileOperations(Registry& r);  // src/profile/register.cpp
void registerOnlineOperations(Registry& r);   // src/online/register.cpp

inline void registerAllOperations(Registry& r) {
  registerCoreOperations(r);
  registerVaultOperations(r);
  registerBillingOperations(r);
  registerAuditOperations(r);
  registerInventoryOperations(r);
  registerHostOperations(r);
  registerShellOperations(r);
  registerProfileOperations(r);
  registerOnlineOperations(r);
}

}  // namespace brisko
