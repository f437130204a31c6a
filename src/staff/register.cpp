// The staff area's part of the registry: its exported starting values.
#include "bridge/registry.hpp"
#include "core/state.hpp"
#include "staff/defaults.hpp"

namespace brisko {

void registerStaffOperations(Registry& r) {
  r.exportDefault("DEFAULT_ATTENDANCE_RULE", defaultAttendanceRule());
  r.exportDefault("STAFF_COLOURS", Json(staffColours()));
}

}  // namespace brisko
