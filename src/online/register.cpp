// Operations that ask public web services.
#include "bridge/registry.hpp"
#include "online/pin_directory.hpp"
#include "online/product_catalogue.hpp"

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

  // lookupBarcode(code) -> a product hit | null, later. Fewer than 8 digits,
  // no connection, a slow or failing database all answer null.
  r.addAsync("lookupBarcode", [](OpContext& ctx, const Args& a, Reply reply) {
    lookupBarcode(ctx.web, a.text(0), [reply = std::move(reply)](Json hit) { reply(std::move(hit)); });
  });

  // searchProducts(query, limit = 8) -> ranked product hits, later; an empty
  // list for a short query or when nothing answers.
  r.addAsync("searchProducts", [](OpContext& ctx, const Args& a, Reply reply) {
    const double n = a.has(1) && !a.at(1).is_null() ? a.number(1) : 8;
    const size_t limit = n >= 1 && n <= 50 ? static_cast<size_t>(n) : 8;
    searchProducts(ctx.web, a.text(0), limit, [reply = std::move(reply)](Json hits) { reply(std::move(hits)); });
  });
}

}  // namespace brisko
