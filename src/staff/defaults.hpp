#pragma once
// The staff register's starting values.
#include <cstddef>
#include <string>
#include <vector>

namespace brisko {

// STAFF_COLOURS: a new member takes the colour at (staff so far) modulo six.
const std::vector<std::string>& staffColours();
const std::string& staffColour(size_t staffCount);

}  // namespace brisko
