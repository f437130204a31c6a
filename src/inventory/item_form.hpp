#pragma once
// The item form's rules: what a filled form becomes as an item record, and
// the hints shown while it is filled. The form sends what was typed; the
// core checks it and builds the record.
//
// Form fields (texts as typed unless noted): name, sku, barcode, category,
// unit, unitPrecision ("" = the unit's), loose (boolean), price, cost,
// wholesale, distributor, slabs ([{minQty, price}]), mrp, hsn, gstRate (""
// = default 18 %), offerPrice (the website's price; "" = no offer, left out
// = unchanged), packUnit, packSize, schemeBuy, schemeFree, batchTrack
// (boolean), lowAt, supplier, supplierPhone, image, imageChanged (boolean),
// stock (the opening stock of a new item; "Stock now" of an edited one,
// blank = unchanged).
#include <optional>
#include <string>

#include "core/json.hpp"
#include "core/result.hpp"
#include "core/state.hpp"
#include "inventory/item_fields.hpp"

namespace brisko {

class Store;

// A form the core refuses: the sentence, and the form field that holds it
// back ("" when no one field does), so the screen can show it there.
struct FormRefusal {
  std::string field;
  Error error;  // the sentence, with its catalogue key
};

// Why a form cannot be saved ("Give the item a name." on "name", "Selling
// price must be more than zero." on "price", ...), or nullopt when it can.
// `isNew`: the form adds an item rather than editing one.
std::optional<FormRefusal> itemFormRefusal(const Json& form, bool isNew);

// The record a form describes, checked by itemFormRefusal. `editing` is the item being edited, or
// nullptr for a new one. Gives {record, remove (keys an edit drops), stock
// (number or null when unchanged)}.
Result<Json> itemFromForm(const Json& form, const Value* editing);

// Saves the form: a new item (id empty) through addProduct, an edit through
// updateProduct. Gives the item's id.
Result<std::string> saveItemForm(Store& store, const Json& form, const std::string& id);

// Hints while typing: {unit (the unit in effect: a loose item in a whole-number
// unit is sold by kg), precision, marginPct (whole percent, or null),
// earnText ("₹5" or null), unitLabel ("kilogram" or "item"), stepHint
// ("0.01 KG" or null)}.
Json itemFormHints(const Json& form);

}  // namespace brisko
