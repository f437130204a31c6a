#pragma once
// What the onboarding and business-profile operations take and give, as the
// page sees it: the wizard and its draft, the workshops, and Settings →
// Business.
#include "bridge/shape.hpp"

namespace brisko::contract {

// Workshops and layouts.
BRISKO_SHAPE_TAG(ProfileConstants);
BRISKO_SHAPE_TAG(WorkshopTemplate);
BRISKO_SHAPE_TAG(ProfileFields);

// The onboarding wizard.
BRISKO_SHAPE_TAG(WizardStep);
BRISKO_SHAPE_TAG(StaffSize);
BRISKO_SHAPE_TAG(WizardForm);
BRISKO_SHAPE_TAG(WizardStart);
BRISKO_SHAPE_TAG(FieldRefusal);

// Settings → Business.
BRISKO_SHAPE_TAG(BankAccount);
BRISKO_SHAPE_TAG(BankAccountInput);
BRISKO_SHAPE_TAG(Branch);
BRISKO_SHAPE_TAG(BranchInput);
BRISKO_SHAPE_TAG(ProfilePatch);
BRISKO_SHAPE_TAG(BusinessSettingsView);
BRISKO_SHAPE_TAG(SettingsOverview);
BRISKO_SHAPE_TAG(TeamMode);

}  // namespace brisko::contract
