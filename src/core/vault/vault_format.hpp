#pragma once
// Storage keys and record formats of the vault.
//
// Business registry ("tandora.meta.v2"): {salt, activeId, businesses: [{id, name, updatedAt}], check?, unnamed?}
//   check: {salt, iv, data}: kOwnerCheckText under the owner secret, so the
//   secret can be checked with no business on the device (older registries
//   have none; the next unlock adds it). unnamed: ids of a registry rebuilt
//   from the records, whose names the next unlock reads from the businesses.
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
// A registry that could not be read is kept here when it is rebuilt.
inline constexpr const char* kDamagedRegistry = "tandora.meta.v2.damaged";
// Wrong owner secrets in a row, and the times of those not yet in an
// activity log: {inRow, times: [ISO time], dropped}.
inline constexpr const char* kUnlockFailures = "tandora.unlockFails";
inline constexpr const char* kOwnerCheckText = "brisko owner secret";
// "1" once the business joined live sync on this device: its journal
// entries are then kept until the service has them.
inline constexpr const char* kLiveJoinedPrefix = "tandora.live.";

inline std::string vaultKey(const std::string& bizId) { return kVaultPrefix + bizId; }

}  // namespace brisko::vaultkeys
