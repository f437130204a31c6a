// The host's own commands for the page. The updater answers through these
// names; until it is built they refuse with a plain sentence.
#include "bridge/registry.hpp"

namespace brisko {

void registerHostOperations(Registry& r) {
  for (const char* name : {"upd_download", "upd_path", "upd_apply"})
    r.add(name, [](OpContext&, const Args&) -> Result<Json> { return Error{"Not available yet."}; });
}

}  // namespace brisko
