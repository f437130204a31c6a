#pragma once
// The buyers of bills made before parties were kept: once per business, on
// the owner's session, every sale's and jewellery sale's buyer that matches
// no party is saved as one, and the business remembers it was done
// (business.buyersImported = today).
//
// Thread: the core thread (a step run after a business is opened).
namespace brisko {

class Store;

void importSaleBuyers(Store& store);

}  // namespace brisko
