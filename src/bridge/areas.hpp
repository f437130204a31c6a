#pragma once
// Each area lists its operations in its own register.cpp; this is the index.
#include "bridge/registry.hpp"

namespace brisko {

void registerCoreOperations(Registry& r);     // src/core/register.cpp
void registerVaultOperations(Registry& r);    // src/core/vault/register.cpp
void registerBillingOperations(Registry& r);  // src/billing/register.cpp
void registerDocumentOperations(Registry& r);  // src/billing/documents/register.cpp
void registerPartyOperations(Registry& r);    // src/billing/party/register.cpp
void registerAuditOperations(Registry& r);    // src/audit/register.cpp
void registerInventoryOperations(Registry& r);  // src/inventory/register.cpp
void registerHostOperations(Registry& r);     // src/host/register.cpp
void registerShellOperations(Registry& r);    // src/shell/register.cpp
void registerProfileOperations(Registry& r);  // src/profile/register.cpp
void registerOnlineOperations(Registry& r);   // src/online/register.cpp
void registerStaffOperations(Registry& r);    // src/staff/register.cpp
void registerJewelleryOperations(Registry& r);  // src/jewellery/register.cpp
void registerAccountOperations(Registry& r);  // src/account/register.cpp
void registerReturnsOperations(Registry& r);  // src/billing/returns/register.cpp
void registerGstOperations(Registry& r);      // src/billing/gst/register.cpp
void registerInvoiceOperations(Registry& r);  // src/billing/invoices/register.cpp

inline void registerAllOperations(Registry& r) {
  // Each area's operations are written to the page's contract file of that name.
  r.setArea("core");
  registerCoreOperations(r);
  r.setArea("vault");
  registerVaultOperations(r);
  r.setArea("billing");
  registerBillingOperations(r);
  r.setArea("documents");
  registerDocumentOperations(r);
  r.setArea("party");
  registerPartyOperations(r);
  r.setArea("audit");
  registerAuditOperations(r);
  r.setArea("inventory");
  registerInventoryOperations(r);
  r.setArea("host");
  registerHostOperations(r);
  r.setArea("shell");
  registerShellOperations(r);
  r.setArea("profile");
  registerProfileOperations(r);
  r.setArea("online");
  registerOnlineOperations(r);
  r.setArea("staff");
  registerStaffOperations(r);
  r.setArea("jewellery");
  registerJewelleryOperations(r);
  r.setArea("account");
  registerAccountOperations(r);
  r.setArea("returns");
  registerReturnsOperations(r);
  r.setArea("gst");
  registerGstOperations(r);
  r.setArea("invoices");
  registerInvoiceOperations(r);
}

}  // namespace brisko
