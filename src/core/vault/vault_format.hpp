#pragma once
// Storage keys and record formats of the vault.
//
// Business registry ("tandora.meta.v2"): {salt, activeId, businesses: [{id, name, updatedAt}]}
// Vault record v2 ("tandora.vault." + id): {v: 2, salt, owner, staff, wraps, ownerWrap, jw}
//   owner, staff, ownerWrap: {iv, data} or null; wraps: {staffId: {salt, iv, data}};
//   jw: {owner: {seq, srv}, staff: {seq, srv}}
// Vault record v1: {iv, data, salt?}: the snapshot under the owner PIN key.
#include <string>

namespace brisko::vaultkeys {

inline constexpr const char* kRegistry = "tandora.meta.v2";
inline constexpr const char* kVaultPrefix = "tandora.vault.";
inline constexpr const char* kOldMeta = "tandora.meta.v1";
inline constexpr const char* kOldVault = "tandora.vault.v1";
inline constexpr const char* kDeletedBusinesses = "tandora.deletedBiz";
inline constexpr const char* kUsesPassword = "tandora.pass";
// The business that vault set-up created before onboarding named one. Only
// this entry is replaced when the first real business is created.
inline constexpr const char* kSetupPlaceholder = "tandora.setupPlaceholder";
inline constexpr const char* kMigratedId = "biz_migrated";

inline std::string vaultKey(const std::string& bizId) { return kVaultPrefix + bizId; }

}  // namespace brisko::vaultkeys
