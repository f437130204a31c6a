// Every answer a unit test gets through the registry is checked against the
// shape its operation declares, so a contract that drifts from the code
// fails the test that first meets it.
#include "bridge/registry.hpp"

namespace {
const bool kAnswersChecked = [] {
  brisko::Registry::checkAnswers(true);
  return true;
}();
}  // namespace
