#pragma once
// The shop calculator's tape: the lines billed on this visit. The screen keeps
// the lines; their sum comes from here so the page never adds money itself.
#include "core/json.hpp"
#include "core/result.hpp"

namespace brisko {

// The sum of the tape's amounts, in the order given (newest first, as the
// tape shows them). An amount that is not a finite number counts as 0. Not
// rounded: calcBill rounds the subtotal it is given. Anything but a list of
// numbers gives an Error sentence.
Result<double> tapeTotal(const Json& amounts);

}  // namespace brisko
