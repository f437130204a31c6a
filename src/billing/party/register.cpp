// The party ledger (khata) as operations: its screens' views, the payment
// and cheque store operations, the party records, and the pure maths later
// screens and areas call.
#include <algorithm>

#include "billing/contract.hpp"
#include "billing/party/cheques.hpp"
#include "billing/party/collection.hpp"
#include "billing/party/buyers_import.hpp"
#include "billing/party/contacts.hpp"
#include "billing/party/contract.hpp"
#include "billing/party/khata.hpp"
#include "billing/party/ledger.hpp"
#include "billing/party/parties.hpp"
#include "billing/party/payments.hpp"
#include "bridge/registry.hpp"
#include "core/records.hpp"
#include "core/store.hpp"
#include "core/undo_reversal.hpp"
#include "shell/texts.hpp"

namespace brisko {

namespace {

// Reading and changing the khata is the customers section's right.
Access khataRight() { return staffWith("crm"); }
// Shared by khataView and partyKhata, so it names the fields for both; partyPicker names its own
// shorter list.
Policy khataReads() {
  return reads(khataRight(), {"contacts", "sales", "creditNotes", "staff", "business", "lang", "session"});
}
// Every operation here that changes something uses this one policy, merging and deleting parties
// included.
Policy khataChanges() { return changes(khataRight()); }

// A record or list the page sent, read as stored ones are.
template <class S>
RecordPtr held(const In<S>& arg) {
  // The record owns the data. Refs taken from it with refsOf are bare pointers, so the caller has
  // to keep the result in a variable until the calculation is done.
  return makeRecord(arg.value);
}
// For a list the page may leave out: callers pass an empty array as `missing`, so the maths always
// gets a list to walk.
template <class S>
RecordPtr held(const std::optional<In<S>>& arg, const Json& missing) {
  return makeRecord(arg ? arg->value : missing);
}

// An empty text counts as no language, just like an absent one.
std::string langOr(const std::optional<std::string>& lang) { return lang && !lang->empty() ? *lang : std::string(DEFAULT_LANG); }

// Views only read: state and today's date come from the store, and each result is wrapped in its
// contract type. Absent texts are passed on as empty ones.
void registerViews(Registry& r) {
  r.op("khataView", {"search"}, khataReads(), [](OpContext& c, std::optional<std::string> search) {
    return Out<contract::KhataView>(khataView(c.store.getState(), search.value_or(""), c.store.today()));
  });
  r.op("partyKhata", {"id"}, khataReads(), [](OpContext& c, const std::string& id) -> Result<Out<contract::PartyKhata>> {
    // The view comes back as plain Json and is wrapped by hand, so a failure has to be passed on
    // before the value is taken.
    auto view = partyKhata(c.store.getState(), id, c.store.today());
    if (!view.ok()) return view.failure();
    return Out<contract::PartyKhata>(std::move(view.value()));
  });
  r.op("partyPicker", {"text", "linkedId"}, reads(khataRight(), {"contacts"}),
       [](OpContext& c, std::optional<std::string> text, std::optional<std::string> linkedId) {
         return Out<contract::PickerRows>(partyPicker(c.store.getState(), text.value_or(""), linkedId.value_or("")));
       });
  // Needs no state field, yet it isn't pure like blankCheque, because today's date comes from the
  // store. It asks for no khata right, and an absent form is read as an empty one.
  r.op("chequeOf", {"form"}, reads(anyone(), {}), [](OpContext& c, std::optional<In<contract::ChequeForm>> form) {
    return Out<contract::ChequeRead>(chequeJson(chequeOf(form ? form->value : Json::object(), c.store.today())));
  });
  r.op("blankCheque", {}, pure(), [] { return Out<contract::ChequeForm>(blankCheque()); });
}

void registerKhataActions(Registry& r) {
  r.op("saveUnsavedParty", {"key"}, khataChanges(),
       [](OpContext& c, const std::string& key) { return saveUnsavedParty(c.store, key); });
  // Refused with the cheque sentence for a bad cheque number, recording nothing.
  r.op("receiveFromParty", {"id", "receipt"}, khataChanges(),
       [](OpContext& c, const std::string& id, In<contract::ReceiptForm> receipt) -> Result<Out<contract::ReceiveOutcome>> {
         // Json has to become the contract type here, so the failure is handed over separately;
         // remindParty does the same.
         auto done = receiveFromParty(c.store, id, receipt.value);
         if (!done.ok()) return done.failure();
         return Out<contract::ReceiveOutcome>(std::move(done.value()));
       });
  r.op("remindParty", {"key"}, khataChanges(), [](OpContext& c, const std::string& key) -> Result<Out<contract::PartyReminder>> {
    auto done = remindParty(c.store, key);
    if (!done.ok()) return done.failure();
    return Out<contract::PartyReminder>(std::move(done.value()));
  });
}

// The handlers only forward. They call the forms that check and commit for themselves; an Into
// function called from here would fill changes that nobody commits.
void registerPayments(Registry& r) {
  // The payment's id; "" when the sale is unknown or the amount not above 0.
  r.op("addSalePayment", {"saleId", "payment"}, khataChanges(),
       [](OpContext& c, const std::string& saleId, In<contract::PaymentForm> payment) {
         return addSalePayment(c.store, saleId, payment.value);
       });
  r.op("removeSalePayment", {"saleId", "paymentId"}, khataChanges(),
       [](OpContext& c, const std::string& saleId, const std::string& paymentId) {
         return removeSalePayment(c.store, saleId, paymentId);
       });
  // What was left over above the party's due, not recorded.
  r.op("receivePartyPayment", {"partyId", "payment"}, khataChanges(),
       [](OpContext& c, const std::string& partyId, In<contract::PaymentForm> payment) {
         return receivePartyPayment(c.store, partyId, payment.value);
       });
  // An absent date is sent on as empty text, which setChequeStatus takes as today. The key may be
  // a receipt group, so one call can change several bills.
  r.op("setChequeStatus", {"key", "status", "date"}, khataChanges(),
       [](OpContext& c, const std::string& key, Choice<contract::ChequeStatus> status, std::optional<std::string> date) {
         return setChequeStatus(c.store, key, status.value, date.value_or(""));
       });
  r.op("markBanked", {"entries"}, khataChanges(), [](OpContext& c, In<contract::BankedEntries> entries) {
    return markBanked(c.store, entries.value);
  });
}

// These pass ids and fields on to the contact functions, which are given the store and do the
// work; no rule about parties is kept here.
void registerParties(Registry& r) {
  r.op("saveBuyers", {"sales"}, khataChanges(), [](OpContext& c, In<contract::SaleRecords> sales) {
    return static_cast<double>(saveBuyers(c.store, sales.value));
  });
  r.op("mergeContacts", {"keptId", "absorbedId"}, khataChanges(),
       [](OpContext& c, const std::string& keptId, const std::string& absorbedId) {
         return mergeContacts(c.store, keptId, absorbedId);
       });
  r.op("crmAdd", {"party"}, khataChanges(),
       [](OpContext& c, In<contract::PartyFields> party) { return crmAdd(c.store, party.value); });
  r.op("crmUpdate", {"id", "patch"}, khataChanges(),
       [](OpContext& c, const std::string& id, In<contract::PartyFields> patch) {
         return crmUpdate(c.store, id, patch.value);
       });
  r.op("crmDelete", {"id"}, khataChanges(), [](OpContext& c, const std::string& id) { return crmDelete(c.store, id); });
}

// All of these are pure: party, sales, language and today come in as arguments and no handler is
// given the store. The same input thus gives the same answer, also for records that were never
// saved.
void registerMaths(Registry& r) {
  r.op("partyDue", {"party", "sales"}, pure(),
       [](In<contract::PartyRecord> party, std::optional<In<contract::SaleRecords>> sales) {
         // Both have to be named variables: refsOf points into `s`, and a temporary would be gone
         // before partyDue reads through the pointers when the calls are split up.
         const RecordPtr p = held(party), s = held(sales, Json::array());
         return partyDue(*p, refsOf(*s));
       });
  r.op("partyLedger", {"party", "sales", "creditNotes", "lang"}, pure(),
       [](In<contract::PartyRecord> party, std::optional<In<contract::SaleRecords>> sales,
          std::optional<In<contract::CreditNoteRecords>> notes, std::optional<std::string> lang) {
         const RecordPtr p = held(party), s = held(sales, Json::array()), n = held(notes, Json::array());
         return Out<contract::Ledger>(ledgerJson(partyLedger(*p, refsOf(*s), refsOf(*n), langOr(lang))));
       });
  r.op("supplierLedger", {"supplier", "bills", "payments", "debitNotes", "lang"}, pure(),
       [](In<contract::SupplierRecord> supplier, std::optional<In<contract::PurchaseBillRecords>> bills,
          std::optional<In<contract::SupplierPaymentRecords>> payments,
          std::optional<In<contract::DebitNoteRecords>> notes, std::optional<std::string> lang) {
         // The four records stay alive until ledgerJson has turned the ledger into Json of its
         // own. Bills, payments and debit notes may each be absent and then count as empty lists.
         const RecordPtr s = held(supplier), b = held(bills, Json::array()), p = held(payments, Json::array()),
                         n = held(notes, Json::array());
         return Out<contract::Ledger>(ledgerJson(supplierLedger(*s, refsOf(*b), refsOf(*p), refsOf(*n), langOr(lang))));
       });
  r.op("collectionOf", {"party", "sales", "today"}, pure(),
       [](In<contract::PartyRecord> party, In<contract::SaleRecords> sales, const std::string& today) {
         const RecordPtr p = held(party), s = held(sales);
         return Out<contract::CollectionSummary>(collectionJson(collectionOf(*p, refsOf(*s), today)));
       });
  // The opening balance is passed beside the sales because it has no bill of its own; left out, it
  // is 0 with an empty date.
  r.op("ageing", {"sales", "today", "openingDue", "openingDate"}, pure(),
       [](In<contract::SaleRecords> sales, const std::string& today, std::optional<double> opening,
          std::optional<std::string> openingDate) {
         const RecordPtr s = held(sales);
         return Out<contract::AgeingBuckets>(
             ageingJson(ageing(refsOf(*s), today, opening.value_or(0), openingDate.value_or(""))));
       });
  // Groups of ids, best record first.
  r.op("duplicateParties", {"parties"}, pure(), [](In<contract::PartyRecords> parties) {
    const RecordPtr p = held(parties);
    Json groups = Json::array();
    // The groups point into `p`, so they can't leave this handler; the ids are copied out instead.
    // If a and c share a phone number and c has more filled in, the result is [["c","a"]].
    for (const Refs& g : duplicateParties(refsOf(*p))) {
      Json ids = Json::array();
      for (const Value* v : g) ids.push_back(textField(*v, "id"));
      groups.push_back(std::move(ids));
    }
    return Out<contract::DuplicateIdGroups>(std::move(groups));
  });
  r.op("reminderText", {"partyName", "due", "collection", "business", "lang"}, pure(),
       [](const std::string& name, double due, In<contract::CollectionSummary> collection,
          std::optional<Json> business, std::optional<std::string> lang) {
         const Json& cj = collection.value;
         // Filled by position, so the order here has to follow the members of Collection; two
         // figures swapped would still compile and put wrong sums in the reminder.
         Collection c{figureOf(cj, "due"),      figureOf(cj, "overdue"),
                      figureOf(cj, "dueToday"), figureOf(cj, "dueWeek"),
                      static_cast<long>(std::clamp(figureOf(cj, "lateDays"), 0.0, 1e6)), textField(cj, "nextDue")};
         // A business that is absent or not an object becomes an empty one, so reminderText always
         // has a record to read.
         const RecordPtr b = makeRecord(business && business->is_object() ? *business : Json::object());
         return reminderText(name, due, c, *b, langOr(lang));
       });
}

// Undoing a payment removes it again, with its own entry.
UndoReversal salePaymentReversal() {
  // The first function decides whether the entry can be undone and gives the text key of the
  // reason if not; the second does it, adding to the changes it is handed instead of committing.
  return {[](const Json& entry, const State& state) -> UndoCheck {
            // The member is tested before it is read, because indexing a const Json by a key it
            // lacks is undefined.
            const std::string paymentId = entry.contains("undo") ? textField(entry["undo"], "paymentId") : "";
            if (paymentId.empty()) return {false, "und_why_old", ""};
            const RecordPtr sale = findById(state.list("sales"), textField(entry, "entityId"));
            // A sale deleted since then leaves this null, which ends in the same "gone" answer as
            // a payment that was already removed.
            const Value* payments = sale ? field(*sale, "payments") : nullptr;
            if (payments && payments->is_array())
              for (const Value& p : *payments)
                if (textField(p, "id") == paymentId) return {true, "", ""};
            return {false, "und_why_gone", ""};
          },
          [](Store& store, FieldChanges& changes, const Json& entry) {
            // Reads `undo` without testing for it, so it relies on the check above having passed
            // for this entry.
            return removeSalePaymentInto(store, changes, textField(entry, "entityId"), textField(entry["undo"], "paymentId"));
          }};
}

// Undoing a new party deletes it again, unless a bill already belongs to it.
UndoReversal partyCreateReversal() {
  // A bill counts as the party's when isPartySale matches it, the same test that
  // receivePartyPaymentInto uses to pick bills. One match is enough to refuse, since deleting the
  // party would leave that bill without its record.
  return {[](const Json& entry, const State& state) -> UndoCheck {
            const RecordPtr party = findById(state.list("contacts"), textField(entry, "entityId"));
            if (!party) return {false, "und_why_gone", ""};
            for (const auto& s : *state.list("sales"))
              if (isPartySale(*party, *s)) return {false, "und_why_party_used", ""};
            return {true, "", ""};
          },
          [](Store& store, FieldChanges& changes, const Json& entry) {
            // The Into form is used so that the deletion lands in the undo's own changes.
            return crmDeleteInto(store, changes, textField(entry, "entityId"));
          }};
}

}  // namespace

// The one entry point of this area.
void registerPartyOperations(Registry& r) {
  registerViews(r);
  registerKhataActions(r);
  registerPayments(r);
  registerParties(r);
  registerMaths(r);
  // The name has to equal the `action` of the activity entry letter for letter; this one is
  // written by addSalePaymentInto.
  r.undoable("sale.payment", salePaymentReversal());
  r.undoable("crm.contacts_create", partyCreateReversal());
  // Handed over as a hook, not called here: it runs when a business is opened.
  r.onBusinessOpened(importSaleBuyers);
}

}  // namespace brisko
