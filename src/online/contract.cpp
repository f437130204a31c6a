#include "online/contract.hpp"

namespace brisko::contract {

using namespace shapes;

// The district of the code's first post office, and its state.
BRISKO_INLINE_SHAPE(PinPlace, object({{"city", text()}, {"state", text()}}))

}  // namespace brisko::contract
