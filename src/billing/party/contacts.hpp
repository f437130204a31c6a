#pragma once
// The party records' store operations: adding, changing and deleting a
// party, saving the buyers of bills as parties, and merging a party saved
// twice. Each records its activity entry in the same state update.
//
// Thread: the core thread.
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/result.hpp"
#include "core/state.hpp"

namespace brisko {

class Store;

// saveBuyers into a change being built: gives each new party a "con" id,
// puts them at the front of `contacts` and records crm.contacts_create.
// Gives how many were added.
size_t saveBuyersInto(Store& store, FieldChanges& changes, const Json& sales);
size_t saveBuyers(Store& store, const Json& sales);

// A new party from the fields the page may set (name required), created
// today unless it says otherwise; records crm.contacts_create. Gives its id.
Result<std::string> crmAddInto(Store& store, FieldChanges& changes, const Json& party);
Result<std::string> crmAdd(Store& store, const Json& party);

// Changes the fields the khata edits; null removes an optional one. A phone
// needs at least 10 digits; a salesman's login cannot change salesmanId.
// Records crm.contacts_update with the differences. False for an unknown id.
Result<bool> crmUpdate(Store& store, std::string_view id, const Json& patch);

// Removes the party (its bills stay as they are); records crm.contacts_delete.
bool crmDelete(Store& store, std::string_view id);

// Merges the absorbed party into the kept one (mergeParty), points its
// sales, sales orders and credit notes at the merged party, deletes it and
// records crm.contacts_merge.
Result<bool> mergeContacts(Store& store, std::string_view keptId, std::string_view absorbedId);

}  // namespace brisko
