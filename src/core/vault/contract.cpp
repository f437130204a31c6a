#include "core/vault/contract.hpp"

namespace brisko::contract {

using namespace shapes;

// One business of the device's registry, as the lock screen and picker list it.
BRISKO_SHAPE(BusinessEntry, object({{"id", text()}, {"name", text()}, opt("updatedAt", text())}))
BRISKO_INLINE_SHAPE(SetupOptions, object({opt("name", text())}))
// The profile of a new business: its name and any profile fields to start with.
BRISKO_SHAPE(NewBusinessProfile, object({{"name", text()}}, true))
BRISKO_SHAPE(PinChangeOutcome, object({{"ok", boolean()}, opt("error", text())}))
BRISKO_SHAPE(PinRules, object({{"PIN_RULE_MSG", text()}, {"PASS_RULE_MSG", text()}}))

}  // namespace brisko::contract
