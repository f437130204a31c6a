#include "core/contract.hpp"

#include "core/vault/contract.hpp"

namespace brisko {

const std::vector<std::string>& pageStateFields() {
  static const std::vector<std::string> fields = {"hydrated", "hasVault",    "locked",  "businesses", "activeBizId",
                                                  "pickBiz",  "business",    "storageFull", "saveFailure", "session", "lastSaved",
                                                  "lang",     "theme",       "devicePrefs"};
  return fields;
}

namespace contract {

using namespace shapes;

BRISKO_SHAPE(StateField, oneOf(pageStateFields()))
BRISKO_INLINE_SHAPE(StateFieldList, listOf(StateField::shape()))
// The fields asked for; a field the state does not hold is left out.
BRISKO_SHAPE(StateFields, object({
                              opt("hydrated", boolean()),
                              opt("hasVault", boolean()),
                              opt("locked", boolean()),
                              opt("businesses", listOf(BusinessEntry::shape())),
                              opt("activeBizId", nullable(text())),
                              opt("pickBiz", boolean()),
                              opt("business", nullable(BusinessProfile::shape())),
                              opt("storageFull", boolean()),
                              opt("saveFailure", nullable(text())),
                              opt("session", nullable(SessionInfo::shape())),
                              opt("lastSaved", nullable(text())),
                              opt("lang", text()),
                              opt("theme", ThemeChoice::shape()),
                              opt("devicePrefs", recordOf(text())),
                          }))
// The business profile; the owner-only secrets never cross the bridge.
BRISKO_SHAPE(BusinessProfile, object({{"name", text()}}, true))
BRISKO_SHAPE(SessionInfo, object({{"kind", oneOf({"owner", "staff"})}}, true))
BRISKO_SHAPE(ThemeChoice, oneOf({"light", "dark", "system"}))
// A record of a business list as stored: its fields as the page sent them.
BRISKO_SHAPE(RecordFields, recordOf(unknown()))
BRISKO_INLINE_SHAPE(RecordList, listOf(RecordFields::shape()))
// Each area's exported constants by name (their shapes are the areas' own).
BRISKO_SHAPE(ExportedDefaults, recordOf(unknown()))

}  // namespace contract
}  // namespace brisko
