// The host's own commands for the page: keeping files the page hands over,
// and the updater's names, which refuse with a plain sentence until the
// updater is built.
#include "bridge/registry.hpp"
#include "platform/crypto/crypto.hpp"
#include "platform/storage/downloads.hpp"

namespace brisko {

void registerHostOperations(Registry& r) {
  for (const char* name : {"upd_download", "upd_path", "upd_apply"})
    r.add(name, [](OpContext&, const Args&) -> Result<Json> { return Error{"Not available yet."}; });

  // saveDownload(name, content, encoding?) -> the full path written. The
  // content is text, or base64 when encoding is "base64" (workbooks, PDFs).
  r.add("saveDownload", [](OpContext&, const Args& a) -> Result<Json> {
    if (!a.at(1).is_string()) return Error{"The file's content must be text."};
    const std::string& content = a.at(1).get_ref<const std::string&>();
    const std::string encoding = a.text(2);
    std::string bytes;
    if (encoding == "base64") {
      auto decoded = crypto::base64Decode(content);
      if (!decoded) return Error{"The file's content is not valid base64."};
      bytes.assign(decoded->begin(), decoded->end());
    } else if (encoding.empty() || encoding == "text") {
      bytes = content;
    } else {
      return Error{"The file's encoding must be \"text\" or \"base64\"."};
    }
    auto saved = saveDownload(downloadsFolder(), a.text(0), bytes);
    if (!saved.ok()) return Error{saved.error()};
    return Json(saved.value().string());
  });
}

}  // namespace brisko
