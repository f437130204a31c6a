// Operations that ask public web services.
#include "bridge/registry.hpp"
#include "online/pin_directory.hpp"

namespace brisko {

void registerOnlineOperations(Registry& r) {
  // lookupPin(code) -> {city, state} | null, later. Anything but six digits,
  // an unknown code, no connection or a slow service all answer null.
  r.addAsync("lookupPin", [](OpContext& ctx, const Args& a, Reply reply) {
    lookupPin(ctx.web, a.text(0), [reply = std::move(reply)](std::optional<PinPlace> place) {
      if (!place) return reply(Json(nullptr));
      reply(Json{{"city", place->city}, {"state", place->state}});
    });
  });
}

}  // namespace brisko
