/*
 * Keeps the staff colours and picks one by remainder, so with six colours a count of 6 gives the
 * first again.
 */
#include "staff/defaults.hpp"

namespace brisko {

const std::vector<std::string>& staffColours() {
  static const std::vector<std::string> colours = {"#0E7A4F", "#B45309", "#1D4ED8",
                                                   "#9D174D", "#5B21B6", "#0E7490"};
  return colours;
}

const std::string& staffColour(size_t staffCount) { return staffColours()[staffCount % staffColours().size()]; }

}  // namespace brisko
