#pragma once
// Credit notes (sales returns) and debit notes (purchase returns) printed as
// invoices under their own title: the record read from the books and shaped
// as the invoice page reads one.
#include <string_view>

#include "core/json.hpp"
#include "core/result.hpp"

namespace brisko {

class State;

enum class NoteKind { Credit, Debit };

// The note `id` as an invoice record: its number, date and financial year,
// the party as bill-to (the buyer, or the supplier of a debit note), the
// returned lines, and the note "Against invoice {no} dated {date}" ("Against
// a counter sale", "Against supplier bill {no} dated {date}") with
// " · Reason: {reason}". A note that is not there is refused with a sentence.
Result<Json> noteAsInvoice(const State& state, NoteKind kind, std::string_view id, std::string_view lang);

}  // namespace brisko
