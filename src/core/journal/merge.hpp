#pragma once
// The three-way merge of business data: one value from a common ancestor
// (base) and two descendants (local and remote), for a business edited on
// two devices at once.
//
// The rules, in order:
//  1. A side equal to base did not change: the other side is the result.
//  2. Counters (stock, a batch's qty, invoiceSeq, every entry of stockAt and
//     of invoiceSeqBy, returned) add both sides' changes:
//     base + (local - base) + (remote - base), rounded to three decimals.
//     Two counters selling 1 each from a stock of 5 leave 3.
//  3. Equal sides are the result, unless a base is given and they are
//     records, lists of records with identities, or the logs stockLog and
//     costHistory: those are merged (steps 4 and 5), so that counters inside
//     them still add up and a movement logged on each device is kept twice.
//  4. Two lists: lists of records with identities (`no` for batches, else
//     `id`) merge record by record, a record dropped on one side and
//     unchanged on the other stays dropped, a record edited on one side
//     survives its deletion on the other; stockLog, costHistory and lists
//     of plain values merge as multisets; other lists take the preferred side.
//  5. Two records merge member by member the same way, with the member's name
//     as the key and the record's own key as the parent.
//  6. Anything else takes the preferred side.
// Equality is deep and ignores the order of members.
//
// A value that is not there is Value::absent(); so is a result that is not
// there (a member both sides removed). Everything here is pure and may be
// called from any thread; the values read must stay alive during the call.
#include <string_view>

#include "core/record_builder.hpp"
#include "core/value.hpp"

namespace brisko {

enum class Prefer { Local, Remote };

// Deep equality: the same kind; lists of equal length and equal elements;
// records with the same member names and equal values, in any order.
bool deepEqual(const Value& a, const Value& b);

// The merged value as a record of its own, or a null RecordPtr when the
// merged value is absent. `key` is the name of the field being merged (it
// decides the counters and the identity of list elements) and `parent` the
// name of the record or list that holds it; either may be empty.
RecordPtr merge(const Value& base, const Value& local, const Value& remote, Prefer prefer, std::string_view key = {},
                std::string_view parent = {});

// Writes member `name` with the merged value into the object `out` is
// building, merging with `name` as the key; writes nothing when the merged
// value is absent. For code that rebuilds a record around merged fields.
void writeMergedMember(RecordBuilder& out, KeyId name, const Value& base, const Value& local, const Value& remote,
                       Prefer prefer, KeyId parent);

}  // namespace brisko
