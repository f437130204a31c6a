#pragma once
// The change list of a journal entry: what one edit of the business did, in
// a form small enough to write on every edit and exact enough to replay.
//
// A change list is a JSON array of changes. Member names are single letters
// because a shop writes thousands of entries a day:
//
//   field set      {k, v}               top-level field k takes value v
//                  {k, v, was}          was: the old value, given only for the
//                                       counters invoiceSeq and invoiceSeqBy
//   field delete   {k, d: 1}            field k is removed
//   record insert  {k, id, i, v}        record v (whose id is id) goes into
//                                       list k at index i
//   record update  {k, id, i, v, f, was}
//                                       record id of list k now equals v; f
//                                       names the fields that changed; was
//                                       holds the old values of the changed
//                                       merge fields that had one
//   record delete  {k, id, d: 1}        record id leaves list k
//   reorder        {k, o}               list k is reordered; o is every id
//                                       in the new order
//
// Merge fields are the fields several devices change at the same time (stock
// going out on two counters, payments taken on two phones): another device's
// update of them is merged three ways instead of overwriting ours.
#include <string_view>

#include "core/value.hpp"

namespace brisko {

// The member names of a change, looked up once.
struct ChangeKeys {
  Key field{"k"};
  Key value{"v"};
  Key old{"was"};
  Key deleted{"d"};
  Key id{"id"};
  Key index{"i"};
  Key changed{"f"};
  Key order{"o"};
};
const ChangeKeys& changeKeys();

// stock, stockAt, batches, stockLog, costHistory, payments, returned.
bool isMergeField(KeyId name);

// invoiceSeq and invoiceSeqBy: the top-level fields whose field set carries
// the old value, so that two devices' numbers add up instead of one winning.
bool carriesOldValue(std::string_view field);

}  // namespace brisko
