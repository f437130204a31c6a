// Operations that ask public web services. Each answers later, on the core
// thread; no connection or a slow service is an empty answer, not an error.
#include "bridge/registry.hpp"
#include "online/contract.hpp"
#include "online/pin_directory.hpp"
#include "online/product_catalogue.hpp"

namespace brisko {

void registerOnlineOperations(Registry& r) {
  // Anything but six digits, an unknown code, no connection or a slow
  // service all answer null.
  r.op("lookupPin", {"code"}, device(),
       [](OpContext& c, const std::string& code, Later<std::optional<Out<contract::PinPlace>>> reply) {
         lookupPin(c.web, code, [reply](std::optional<PinPlace> place) {
           using Answer = std::optional<Out<contract::PinPlace>>;
           if (!place) return reply(Answer());
           reply(Answer(Json{{"city", place->city}, {"state", place->state}}));
         });
       });

  // Fewer than 8 digits, no connection, a slow or failing database all answer null.
  r.op("lookupBarcode", {"code"}, device(),
       [](OpContext& c, const std::string& code, Later<std::optional<Out<contract::CatalogueHit>>> reply) {
         lookupBarcode(c.web, code, [reply](Json hit) {
           using Answer = std::optional<Out<contract::CatalogueHit>>;
           if (hit.is_null()) return reply(Answer());
           reply(Answer(Out<contract::CatalogueHit>(std::move(hit))));
         });
       });

  // Ranked hits, 8 unless a limit from 1 to 50 is asked for; an empty list
  // for a short query or when nothing answers.
  r.op("searchProducts", {"query", "limit"}, device(),
       [](OpContext& c, const std::string& query, std::optional<double> asked,
          Later<Out<contract::CatalogueHits>> reply) {
         const double n = asked.value_or(8);
         const size_t limit = n >= 1 && n <= 50 ? static_cast<size_t>(n) : 8;
         searchProducts(c.web, query, limit,
                        [reply](Json hits) { reply(Result<Out<contract::CatalogueHits>>(std::move(hits))); });
       });
}

}  // namespace brisko
