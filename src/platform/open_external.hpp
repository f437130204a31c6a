#pragma once
// Hands a link to the desktop's own handler for its scheme (browser, mail,
// dialler, payment app).
#include <string_view>

#include "core/result.hpp"

namespace brisko {

// Starts `xdg-open <url>` without a shell and without waiting for it; the
// child is collected in the background. Error: why it could not be started.
// Thread: any.
Result<bool> openWithSystemHandler(std::string_view url);

}  // namespace brisko
