#include "host/contract.hpp"

namespace brisko::contract {

using namespace shapes;

// A file's content: text, or base64 for workbooks and PDFs (anything but
// text is refused with a sentence).
BRISKO_INLINE_SHAPE(FileContent, text())
BRISKO_INLINE_SHAPE(FileEncoding, oneOf({"text", "base64"}))

}  // namespace brisko::contract
