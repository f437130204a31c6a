#pragma once
// Costs of the sales staff made. A staff session cannot see purchase costs,
// so its sales arrive at the owner with cost 0; once the owner's device has
// applied them it fills their costs from its own item costs, or every
// report of profit would count those goods as free.
#include <string>
#include <vector>

#include "core/state.hpp"

namespace brisko {

// The ids of the sales a change list inserts with the insert form (a record
// insert into `sales`, which names no changed fields). The caller gathers
// them from the entries a staff member wrote. The list must have passed
// checkChangeList.
std::vector<std::string> insertedSaleIds(const Value& changes);

// The fields to set so that each sale of `saleIds` still in `state` whose
// cost is 0 (or missing) has its cost filled from the current item costs:
// each line whose item is known takes the item's cost, and the sale's cost
// is the sum of qty x line cost x packSize (1 when not above 0), rounded to
// paise; a sale without lines costs item cost x qty (1 when absent). Sales
// that come out the same keep their identity; nothing to fill gives no
// fields. The caller decides whether to fill (an owner session that knows
// the owner key).
FieldChanges fillStaffSaleCosts(const State& state, const std::vector<std::string>& saleIds);

}  // namespace brisko
