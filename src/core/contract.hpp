#pragma once
// What the core's own operations take and give, as the page sees it: the
// state fields the shell reads, generic records, dates and the exported
// defaults. Shapes several areas share live here too.
#include <string>
#include <vector>

#include "bridge/shape.hpp"

namespace brisko {

// The top-level fields the page may read through getState: the device and
// session fields the shell needs to choose its screen, and the profile.
const std::vector<std::string>& pageStateFields();

namespace contract {

BRISKO_SHAPE_TAG(StateField);
BRISKO_SHAPE_TAG(StateFieldList);
BRISKO_SHAPE_TAG(StateFields);
BRISKO_SHAPE_TAG(BusinessProfile);
BRISKO_SHAPE_TAG(SessionInfo);
BRISKO_SHAPE_TAG(ThemeChoice);
BRISKO_SHAPE_TAG(RecordFields);
BRISKO_SHAPE_TAG(RecordList);
BRISKO_SHAPE_TAG(ExportedDefaults);

}  // namespace contract
}  // namespace brisko
