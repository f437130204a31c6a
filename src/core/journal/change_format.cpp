/*
 * Supplies the shared member keys of a change and tells which fields are merged or carry their old
 * value.
 */
#include "core/journal/change_format.hpp"

namespace brisko {

const ChangeKeys& changeKeys() {
  static const ChangeKeys keys;
  return keys;
}

bool isMergeField(KeyId name) {
  // Built on the first call only; later calls just compare ids.
  static const Key fields[] = {Key{"stock"},       Key{"stockAt"},  Key{"batches"}, Key{"stockLog"},
                               Key{"costHistory"}, Key{"payments"}, Key{"returned"}};
  for (const Key& f : fields)
    if (f.id() == name) return true;
  return false;
}

bool carriesOldValue(std::string_view field) {
  return field == "invoiceSeq" || field == "invoiceSeqBy" || field == "docNoMarks";
}

}  // namespace brisko
