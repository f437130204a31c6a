// The host's own commands for the page: keeping files the page hands over,
// and the updater's names, which refuse with a plain sentence until the
// updater is built.
#include "bridge/registry.hpp"
#include "host/contract.hpp"
#include "platform/crypto/crypto.hpp"
#include "platform/storage/downloads.hpp"

namespace brisko {

using namespace contract;

void registerHostOperations(Registry& r) {
  // Replacing the program is the owner's, and only from its window.
  for (const char* name : {"upd_download", "upd_path", "upd_apply"})
    r.op(name, {}, device().owner().pageOnly(), []() -> Result<std::nullptr_t> { return Error{"Not available yet."}; });

  // saveDownload(name, content, encoding?) -> the full path written in the
  // user's Downloads folder, so only the window may ask.
  r.op("saveDownload", {"name", "content", "encoding"}, device().pageOnly(),
       [](const std::string& name, In<FileContent> content,
          std::optional<Choice<FileEncoding>> encoding) -> Result<std::string> {
         if (!content.value.is_string()) return Error{"The file's content must be text."};
         const std::string& text = content.value.get_ref<const std::string&>();
         const std::string how = encoding ? encoding->value : "";
         std::string bytes;
         if (how == "base64") {
           auto decoded = crypto::base64Decode(text);
           if (!decoded) return Error{"The file's content is not valid base64."};
           bytes.assign(decoded->begin(), decoded->end());
         } else if (how.empty() || how == "text") {
           bytes = text;
         } else {
           return Error{"The file's encoding must be \"text\" or \"base64\"."};
         }
         auto saved = saveDownload(downloadsFolder(), name, bytes);
         if (!saved.ok()) return saved.failure();
         return saved.value().string();
       });
}

}  // namespace brisko
