#pragma once
// What the khata's operations take and give, as the page sees it.
#include "bridge/shape.hpp"

namespace brisko::contract {

// Records the pure ledger maths reads.
BRISKO_SHAPE_TAG(PartyRecord);
BRISKO_SHAPE_TAG(PartyRecords);
BRISKO_SHAPE_TAG(SupplierRecord);
BRISKO_SHAPE_TAG(PurchaseBillRecord);
BRISKO_SHAPE_TAG(SupplierPaymentRecord);
BRISKO_SHAPE_TAG(DebitNoteRecord);
BRISKO_SHAPE_TAG(SaleRecords);
BRISKO_SHAPE_TAG(CreditNoteRecords);
BRISKO_SHAPE_TAG(PurchaseBillRecords);
BRISKO_SHAPE_TAG(SupplierPaymentRecords);
BRISKO_SHAPE_TAG(DebitNoteRecords);

// What the page may send.
BRISKO_SHAPE_TAG(PaymentMode);
BRISKO_SHAPE_TAG(ChequeForm);
BRISKO_SHAPE_TAG(PaymentForm);
BRISKO_SHAPE_TAG(ReceiptForm);
BRISKO_SHAPE_TAG(PartyFields);
BRISKO_SHAPE_TAG(ChequeStatus);
BRISKO_SHAPE_TAG(BankedEntry);
BRISKO_SHAPE_TAG(BankedEntries);

// What the khata answers.
BRISKO_SHAPE_TAG(LedgerEntry);
BRISKO_SHAPE_TAG(Ledger);
BRISKO_SHAPE_TAG(DuplicateIdGroups);
BRISKO_SHAPE_TAG(CollectionSummary);
BRISKO_SHAPE_TAG(AgeingBuckets);
BRISKO_SHAPE_TAG(ChequeRead);
BRISKO_SHAPE_TAG(KhataPartyRow);
BRISKO_SHAPE_TAG(CollectionRow);
BRISKO_SHAPE_TAG(DuplicateCopy);
BRISKO_SHAPE_TAG(DuplicateGroup);
BRISKO_SHAPE_TAG(KhataView);
BRISKO_SHAPE_TAG(KhataParty);
BRISKO_SHAPE_TAG(PartyKhata);
BRISKO_SHAPE_TAG(ReceiveOutcome);
BRISKO_SHAPE_TAG(PartyReminder);
BRISKO_SHAPE_TAG(PickerRow);
BRISKO_SHAPE_TAG(PickerRows);
BRISKO_SHAPE_TAG(MergedParty);

}  // namespace brisko::contract
