/*
 * Builds one month's GSTR-1 return as JSON from invoices, credit notes and counter sales.
 * Gstr1Builder picks the month's documents and turns them into pieces or adds them to running
 * small-sale and HSN tables, whose rows become pieces at the end. assemble then groups the pieces
 * into sections, for the whole return and, when there are too many line items, for each part file.
 * Order matters: wanted invoice ids are noted before the invoice scan, tables are filled before
 * their rows are read, and part files are copied before the whole return moves the entries out.
 */
#include "billing/gst/gstr1.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

#include "billing/gst/gst_text.hpp"
#include "billing/gstin.hpp"
#include "billing/tax.hpp"
#include "core/money.hpp"
#include "core/record_read.hpp"
#include "core/records.hpp"

namespace brisko::gst {

namespace {

// Compared with `>`, so a bill of exactly 100000 stays among the small rows. addInvoice and
// addNote share the limit, so that a note goes to the section matching its invoice.
constexpr double kB2clAbove = 100000;

// Keeps one bad number from spoiling a whole sum. It also keeps NaN out of the RateSums keys,
// where it would break the ordering std::map relies on.
double finiteOr0(double v) { return std::isfinite(v) ? v : 0; }

// Sums stay unrounded here and are rounded when a row is written, so rounding errors of single
// lines do not pile up. A sign of -1 takes a credit note's lines away.
struct TaxSums {
  double txval = 0, iamt = 0, camt = 0, samt = 0, csamt = 0;
  void add(const LineTotals& t, double sign) {
    txval += sign * t.taxable;
    iamt += sign * t.igst;
    camt += sign * t.cgst;
    samt += sign * t.sgst;
    csamt += sign * t.cess;
  }
};

// Rate-wise sums of a document's lines: std::map keeps the ascending rate order `itms` needs.
using RateSums = std::map<double, TaxSums>;

// Pairs items with computed lines by position, so invoiceTotals must keep the order of `items`;
// the loop stops when the computed lines run out. Lines at 18, 5 and 18 give two entries, 5 first
// and then 18 with both lines summed.
RateSums byRate(const Value& doc, const InvoiceTotals& totals) {
  RateSums out;
  size_t i = 0;
  for (const Value& line : doc["items"]) {
    if (i >= totals.lines.size()) break;
    out[finiteOr0(numberField(line, "gstRate"))].add(totals.lines[i++], 1);
  }
  return out;
}

// An entry with its rate rows put in by move (a braced list would copy them).
Json withItms(Json entry, Json rows) {
  entry["itms"] = std::move(rows);
  return entry;
}

// Works on its own copy, so the caller's sums stay as they were. The total tax is kept and split
// in halves: IGST of 180 becomes 90 CGST and 90 SGST. Taxable value and cess are not touched.
RateSums asIntraState(RateSums rates) {
  for (auto& [rate, s] : rates) {
    const double tax = s.iamt + s.camt + s.samt;
    s.iamt = 0;
    s.camt = s.samt = tax / 2;
  }
  return rates;
}

// `igst` decides which tax members are written, not the sums themselves: an IGST document gets
// `iamt`, any other gets `camt` and `samt`.
Json itms(const RateSums& rates, bool igst) {
  Json out = Json::array();
  for (const auto& [rate, s] : rates) {
    Json det = {{"rt", rate}, {"txval", round2(s.txval)}};
    if (igst) {
      det["iamt"] = round2(s.iamt);
    } else {
      det["camt"] = round2(s.camt);
      det["samt"] = round2(s.samt);
    }
    det["csamt"] = round2(s.csamt);
    Json row = Json::object();
    // The row number comes from the rate, so it is the same for a rate in every document: 18 gives
    // 1801, 0.25 gives 26 and 0 gives 1. Rounding comes before the cast because a product such as
    // 0.07 * 100 may miss the whole number slightly.
    row["num"] = static_cast<int>(jsRound(rate * 100)) + 1;
    row["itm_det"] = std::move(det);
    out.push_back(std::move(row));
  }
  return out;
}

// One row of an HSN table: rows are kept per HSN, rate and unit code, so a
// quantity never adds boxes to pieces.
struct HsnRow {
  std::string hsn, desc, uqc;
  double rate = 0, qty = 0;
  TaxSums sums;
};
// Rows stand in the order their keys were first seen, which is also their order in the file. The
// index holds positions rather than pointers, since the vector moves its rows when it grows.
class HsnTable {
 public:
  void add(const std::string& hsn, const std::string& name, const std::string& unitCode, double rate, double qty,
           const LineTotals& t, double sign) {
    const bool service = isService(hsn);
    // Services get the code NA and no quantity, so lines of one service code and rate share a row
    // whatever unit they were sold in.
    const std::string code = service ? "NA" : unitCode;
    std::string key = hsn + '|' + jsNumberText(rate) + '|' + code;
    auto [it, fresh] = index_.try_emplace(std::move(key), rows_.size());
    // The description is the name on the first line with this key, cut to 30; later names for the
    // same key are ignored.
    if (fresh) rows_.push_back({hsn, sliceUtf16(name, 30), code, rate, 0, {}});
    HsnRow& row = rows_[it->second];
    if (!service) row.qty += sign * qty;
    row.sums.add(t, sign);
  }
  const std::vector<HsnRow>& rows() const { return rows_; }

 private:
  std::vector<HsnRow> rows_;
  std::unordered_map<std::string, size_t> index_;
};

// A B2C small row's key: supply type, place and rate.
struct B2csRow {
  bool inter = false;
  std::string pos;
  double rate = 0;
  TaxSums sums;
};
// Running totals of the small sales, which invoices and counter sales raise and notes lower. They
// become pieces only after all three have been added, because a later note can still change a row.
class B2csRows {
 public:
  // Finds or opens the row. The reference holds only until the next call, since opening another
  // row may move the vector's storage.
  TaxSums& at(bool inter, const std::string& pos, double rate) {
    std::string key = (inter ? "I|" : "A|") + pos + '|' + jsNumberText(rate);
    auto [it, fresh] = index_.try_emplace(std::move(key), rows_.size());
    if (fresh) rows_.push_back({inter, pos, rate, {}});
    return rows_[it->second].sums;
  }
  // Takes the sums of a whole document, already grouped by rate, so one call touches one row for
  // each rate in it.
  void add(bool inter, const std::string& pos, const RateSums& rates, double sign) {
    for (const auto& [rate, s] : rates) {
      TaxSums& row = at(inter, pos, rate);
      row.txval += sign * s.txval;
      row.iamt += sign * s.iamt;
      row.camt += sign * s.camt;
      row.samt += sign * s.samt;
      row.csamt += sign * s.csamt;
    }
  }
  const std::vector<B2csRow>& rows() const { return rows_; }

 private:
  std::vector<B2csRow> rows_;
  std::unordered_map<std::string, size_t> index_;
};

// A piece of the return: one entry of one section, under its group (the
// buyer's GSTIN, the place of supply or the document kind). Files are put
// together from pieces, so the whole return and its parts are made alike.
enum class Section { B2b, B2cl, B2cs, Cdnr, Cdnur, HsnB2b, HsnB2c, Docs };
struct Piece {
  Section section;
  std::string group;
  Json entry;
  size_t items;  // line items it counts for
};

// Keeps warnings in the order they were raised and drops exact repeats.
class Warnings {
 public:
  void add(Said s) {
    // Two warnings are the same when both key and parameters match, so the same sentence about two
    // bills is kept twice. The separator keeps the key from running into the parameters.
    if (seen_.insert(s.key + '\x1f' + toJsonText(s.json()["params"])).second) list_.push_back(std::move(s));
  }
  // Moves the list out, so this must come after the last add().
  std::vector<Said> take() { return std::move(list_); }

 private:
  std::set<std::string> seen_;
  std::vector<Said> list_;
};

// Compares the first seven characters with a month such as "2024-07". The length test refuses a
// date without a day, and a record with no text date is in no month.
bool dateInMonth(const Value& doc, const std::string& month) {
  static const Key kDate{"date"};
  const Value* d = doc.find(kDate);
  return d && d->is_string() && d->string().substr(0, 7) == month && d->string().size() >= 10;
}

// The documents of a register dated in the month. Most fail, so each record
// is asked for from memory sixteen places ahead of its turn.
std::vector<const Value*> datedIn(const std::vector<const Value*>& docs, const std::string& month) {
  // The result keeps the register's order. That is enough for counter sales, which are only
  // summed; inMonth sorts what is listed document by document.
  constexpr size_t kAhead = 16;
  std::vector<const Value*> out;
  for (size_t i = 0; i < docs.size(); ++i) {
    if (i + kAhead < docs.size() && docs[i + kAhead]) detail::prefetchBytes(docs[i + kAhead], detail::kFrontBytes);
    const Value* d = docs[i];
    if (d && d->is_object() && dateInMonth(*d, month)) out.push_back(d);
  }
  return out;
}

// ISO dates sort correctly as text. Numbers are compared as text too, so on one day "10" comes
// before "9"; documents equal in both keep their register order. Callers pass documents that
// dateInMonth let through, so `date` is known to be text.
void sortByDateAndNumber(std::vector<const Value*>& docs) {
  std::stable_sort(docs.begin(), docs.end(), [](const Value* a, const Value* b) {
    const auto da = (*a)["date"].string(), db = (*b)["date"].string();
    if (da != db) return da < db;
    return (*a)["no"].string() < (*b)["no"].string();
  });
}

std::vector<const Value*> inMonth(const std::vector<const Value*>& docs, const std::string& month) {
  std::vector<const Value*> out = datedIn(docs, month);
  sortByDateAndNumber(out);
  return out;
}

std::string first16(const std::string& no) { return sliceUtf16(no, 16); }


// Adds or takes away a document's lines in an HSN table, each in its own
// unit (a pack line counts packs in the pack's unit code).
void addToHsn(HsnTable& table, const Value& doc, const InvoiceTotals& totals, double sign) {
  // The same pairing by position as in byRate. Notes pass a sign of -1, which lowers both quantity
  // and amounts of the rows their goods were sold under.
  size_t i = 0;
  for (const Value& line : doc["items"]) {
    if (i >= totals.lines.size()) break;
    table.add(textField(line, "hsn"), textField(line, "name"), uqc(textField(line, "unit")),
              finiteOr0(numberField(line, "gstRate")), finiteOr0(numberField(line, "qty")), totals.lines[i++], sign);
  }
}

// Everything before the trailing digits of a document number.
std::pair<std::string, std::string> prefixAndDigits(const std::string& no) {
  // "INV/24-25/0012" gives "INV/24-25/" and "0012". A number that ends in no digit gives empty
  // digits, and one made only of digits gives an empty prefix.
  size_t end = no.size();
  while (end > 0 && no[end - 1] >= '0' && no[end - 1] <= '9') --end;
  return {no.substr(0, end), no.substr(end)};
}

// Writes one row for each number prefix, in the order the prefixes first appear, with its lowest
// and highest number. `num` starts again at 1 on every call, so each document kind counts its own
// rows. A document without a number is left out of the count.
void docRanges(const std::vector<const Value*>& docs, int kind, std::vector<Piece>& out) {
  struct Group {
    std::string prefix;
    std::vector<std::pair<std::string, std::string>> nos;  // digits, whole number
  };
  std::vector<Group> groups;
  std::unordered_map<std::string, size_t> index;
  for (const Value* d : docs) {
    const std::string no = textField(*d, "no");
    if (no.empty()) continue;
    auto [prefix, digits] = prefixAndDigits(no);
    auto [it, fresh] = index.try_emplace(prefix, groups.size());
    if (fresh) groups.push_back({prefix, {}});
    groups[it->second].nos.emplace_back(std::move(digits), no);
  }
  int num = 0;
  for (Group& g : groups) {
    // By number: shorter digit runs are smaller numbers (0009 < 0010 and 9 < 10 alike).
    auto less = [](const auto& a, const auto& b) {
      // Leading zeros are dropped and the digits compared as text, so a very long number cannot
      // overflow. For a run of zeros find_first_not_of returns npos; min brings that down to the
      // length, since substr would throw on a start past the end.
      const std::string da = a.first.substr(std::min(a.first.find_first_not_of('0'), a.first.size()));
      const std::string db = b.first.substr(std::min(b.first.find_first_not_of('0'), b.first.size()));
      if (da.size() != db.size()) return da.size() < db.size();
      if (da != db) return da < db;
      // Equal values such as 007 and 7 are told apart by their full text, so the chosen ends do
      // not depend on the order of the documents.
      return a.second < b.second;
    };
    const auto [lo, hi] = std::minmax_element(g.nos.begin(), g.nos.end(), less);
    // Counts the documents found, not the width of the range.
    const size_t count = g.nos.size();
    out.push_back({Section::Docs, std::to_string(kind),
                   Json{{"num", ++num}, {"from", lo->second}, {"to", hi->second}, {"totnum", count},
                        {"cancel", 0}, {"net_issue", count}},
                   1});
  }
}

// The sections of the file in their order, with the member holding their
// entries and the member naming their group.
struct Layout {
  const char* key;
  const char* groupKey;  // nullptr: entries sit straight in the section's list
  const char* entriesKey;
};
// assemble writes the outer names of the HSN and document sections itself, so for those sections
// only the group and entry members given here take effect.
Layout layoutOf(Section s) {
  switch (s) {
    case Section::B2b: return {"b2b", "ctin", "inv"};
    case Section::B2cl: return {"b2cl", "pos", "inv"};
    case Section::B2cs: return {"b2cs", nullptr, nullptr};
    case Section::Cdnr: return {"cdnr", "ctin", "nt"};
    case Section::Cdnur: return {"cdnur", nullptr, nullptr};
    case Section::HsnB2b: return {"hsn_b2b", nullptr, nullptr};
    case Section::HsnB2c: return {"hsn_b2c", nullptr, nullptr};
    case Section::Docs: return {"doc_det", "doc_num", "docs"};
  }
  return {"", nullptr, nullptr};
}

// One file of the return from its pieces.
// `whole`: the return itself, which always carries the HSN tables and the
// documents issued, and takes the pieces' entries over (they are used last).
Json assemble(const Json& head, const std::vector<Piece*>& pieces, bool whole) {
  // Pieces keep their order inside a section, and a group stands where its first entry came.
  // Called on a part, this opens a group for whatever entries the part holds, so a buyer whose
  // invoices fall into two files has a group in both.
  std::map<Section, Json> lists;
  std::map<Section, std::unordered_map<std::string, size_t>> groupAt;
  for (Piece* p : pieces) {
    const Layout l = layoutOf(p->section);
    Json& list = lists.try_emplace(p->section, Json::array()).first->second;
    // The whole return moves the entries out and leaves the pieces hollow, so nothing may read
    // them afterwards. A part copies, because the whole return still needs them.
    Json entry = whole ? std::move(p->entry) : p->entry;
    if (!l.groupKey) {
      list.push_back(std::move(entry));
      continue;
    }
    auto& at = groupAt[p->section];
    // Stores the group's place in the list. A pointer to the group would go stale when the list
    // grows.
    auto [it, fresh] = at.try_emplace(p->group, list.size());
    if (fresh) {
      Json group = Json::object();
      // The document kind is written as a number. docRanges made this text with to_string, so stoi
      // can read it back.
      if (p->section == Section::Docs) group[l.groupKey] = std::stoi(p->group);
      else group[l.groupKey] = p->group;
      group[l.entriesKey] = Json::array();
      list.push_back(std::move(group));
    }
    list[it->second][l.entriesKey].push_back(std::move(entry));
  }
  Json file = head;
  // A section without entries is left out of the file altogether.
  for (Section s : {Section::B2b, Section::B2cl, Section::B2cs, Section::Cdnr, Section::Cdnur}) {
    auto it = lists.find(s);
    if (it != lists.end()) file[layoutOf(s).key] = std::move(it->second);
  }
  // Moves the list out, so it can be asked for only once per section. A section with no pieces
  // gives an empty array, not a missing member.
  auto listOf = [&](Section s) {
    auto it = lists.find(s);
    return it == lists.end() ? Json::array() : std::move(it->second);
  };
  // If one HSN table has rows, both are written, the other one empty.
  const bool hasHsn = lists.count(Section::HsnB2b) || lists.count(Section::HsnB2c);
  if (whole || hasHsn) file["hsn"] = Json{{"hsn_b2b", listOf(Section::HsnB2b)}, {"hsn_b2c", listOf(Section::HsnB2c)}};
  if (whole || lists.count(Section::Docs)) file["doc_issue"] = Json{{"doc_det", listOf(Section::Docs)}};
  return file;
}

// Fills the files in piece order and starts a new one when the next piece would pass the limit.
// With a limit of 500, pieces of 300, 150 and 100 items give files of 450 and 100. The parts point
// into `pieces`, so that vector must not change while they are in use.
std::vector<Json> splitFiles(const Json& head, std::vector<Piece>& pieces, size_t limit) {
  std::vector<std::vector<Piece*>> parts(1);
  size_t inPart = 0;
  for (Piece& p : pieces) {
    // A piece is not divided: one larger than the limit gets a file to itself. The first test
    // keeps an empty file from being opened before it.
    if (inPart > 0 && inPart + p.items > limit) {
      parts.emplace_back();
      inPart = 0;
    }
    parts.back().push_back(&p);
    inPart += p.items;
  }
  std::vector<Json> files;
  for (const auto& part : parts) files.push_back(assemble(head, part, false));
  return files;
}

// Holds the state of one run. build() moves the collected pieces and warnings out, so a builder
// serves for one call. It keeps a reference to the input and views into its records, which must
// outlive it.
class Gstr1Builder {
 public:
  explicit Gstr1Builder(const Gstr1Input& in) : in_(in) {
    // A missing profile is read as an empty object, so the fields below come out blank instead of
    // needing a null test each.
    const Value& business = in.business ? *in.business : Value::emptyObject();
    gstin_ = compactUpper(textField(business, "gstin"));
    seller_ = gstinState(gstin_);
    if (!gstinChecksum(gstin_)) warnings_.add(Said{"gf_r1_seller_gstin"});
  }

  Gstr1Result build(size_t itemsPerFile) {
    const auto notes = inMonth(in_.creditNotes, in_.month);
    std::vector<const Value*> sales;
    // Counter sales are taken only when asked for and when the business shows GST on its
    // documents; otherwise the list stays empty and addCounterSales returns at once.
    if (in_.withCounterSales && in_.business && showGstOnDocs(*in_.business))
      sales = datedIn(in_.sales, in_.month);
    // Must run before scanInvoices, which records only the invoices whose ids are already noted.
    // Without it invoiceById would find nothing, and billed sales would be counted again as
    // counter sales.
    nameWantedInvoices(notes, sales);
    const auto invoices = scanInvoices();
    for (const Value* inv : invoices) addInvoice(*inv);
    addCounterSales(sales);
    for (const Value* note : notes) addNote(*note);
    warnHsn();
    std::vector<Piece> pieces = piecesInOrder(invoices, notes);
    return fileOf(pieces, itemsPerFile);
  }

 private:
  // The pieces in the file's section order.
  std::vector<Piece> piecesInOrder(const std::vector<const Value*>& invoices, const std::vector<const Value*>& notes) {
    // Reads the running tables, so every invoice, sale and note must have been added by now.
    std::vector<Piece> pieces = std::move(invoicePieces_);
    addB2csPieces(pieces);
    pieces.insert(pieces.end(), std::make_move_iterator(notePieces_.begin()),
                  std::make_move_iterator(notePieces_.end()));
    addHsnPieces(hsnB2b_, Section::HsnB2b, pieces);
    addHsnPieces(hsnB2c_, Section::HsnB2c, pieces);
    docRanges(invoices, 1, pieces);
    docRanges(notes, 5, pieces);
    return pieces;
  }

  // A return exactly at the limit is not split. The full return is made in either case, and
  // `files` is filled only when it is split.
  Gstr1Result fileOf(std::vector<Piece>& pieces, size_t itemsPerFile) {
    Gstr1Result out;
    // The month is turned round for the period: "2024-07" gives "072024". A text of any other
    // length gives an empty period.
    const Json head = {{"gstin", gstin_}, {"fp", in_.month.size() == 7 ? in_.month.substr(5, 2) + in_.month.substr(0, 4) : ""},
                       {"version", "GST3.1.6"}, {"hash", "hash"}};
    std::vector<Piece*> all;
    for (Piece& p : pieces) {
      all.push_back(&p);
      out.lineItems += p.items;
    }
    if (out.lineItems > itemsPerFile) {
      // Has to come before the assemble() of the whole return, which empties the entries these
      // files are copied from.
      out.files = splitFiles(head, pieces, itemsPerFile);
      warnings_.add(Said{"gf_r1_split", {{"items", std::to_string(out.lineItems)},
                                         {"files", std::to_string(out.files.size())},
                                         {"limit", std::to_string(itemsPerFile)}}});
    }
    out.json = assemble(head, all, true);
    out.counts = counts_;
    out.warnings = warnings_.take();
    return out;
  }

  // Chooses the section. A buyer GSTIN means B2B; without one, an IGST bill above the limit is
  // listed singly under B2CL, and the rest only adds to the small-sale rows. An IGST bill of
  // 100001 without a GSTIN is thus listed, while a CGST/SGST bill of the same total is summed.
  // Each route also feeds the matching HSN table.
  void addInvoice(const Value& inv) {
    const InvoiceTotals totals = invoiceTotals(inv, true);
    const std::string no = textField(inv, "no");
    const std::string pos = placeOf(inv, seller_);
    const bool igst = taxTypeOf(&inv["taxType"]) == TaxType::Igst;
    // These checks only warn. The bill is still filed by the tax type it carries, and nothing is
    // compared when the seller's state is unknown.
    if (!seller_.empty() && !pos.empty()) {
      if (pos != seller_ && !igst) warnings_.add(Said{"gf_r1_needs_igst", {{"no", no}, {"pos", pos}}});
      if (pos == seller_ && igst) warnings_.add(Said{"gf_r1_needs_cgst_sgst", {{"no", no}}});
    }
    noteHsnFaults(inv, no);
    if (no.size() > 16) warnings_.add(Said{"gf_r1_long_no", {{"no", no}, {"cut", first16(no)}}});
    const RateSums rates = byRate(inv, totals);
    const std::string ctin = compactUpper(textField(inv, "billGstin"));
    if (!ctin.empty()) {
      // A GSTIN that fails its checksum is reported, but the bill still counts as B2B.
      if (!gstinChecksum(ctin)) warnings_.add(Said{"gf_r1_buyer_gstin", {{"no", no}, {"gstin", ctin}}});
      // The item count is the number of rates, not of bill lines: five lines all at 18% count as
      // one towards the file limit.
      invoicePieces_.push_back({Section::B2b, ctin,
                                withItms(Json{{"inum", first16(no)},
                                     {"idt", portalDate(textField(inv, "date"), '-')},
                                     {"val", totals.grandTotal},
                                     {"pos", pos},
                                     {"rchrg", truthy(inv.find("reverseCharge")) ? "Y" : "N"},
                                     {"inv_typ", "R"}},
                                         itms(rates, igst)),
                                rates.size()});
      ++counts_.b2b;
      addToHsn(hsnB2b_, inv, totals, 1);
    } else if (igst && totals.grandTotal > kB2clAbove) {
      // The place of supply sits on the group, not on the invoice, in this section.
      invoicePieces_.push_back({Section::B2cl, pos,
                                withItms(Json{{"inum", first16(no)},
                                     {"idt", portalDate(textField(inv, "date"), '-')},
                                     {"val", totals.grandTotal}},
                                         itms(rates, true)),
                                rates.size()});
      ++counts_.b2cl;
      addToHsn(hsnB2c_, inv, totals, 1);
    } else {
      // Makes no piece yet, since notes added later may still lower these rows.
      b2cs_.add(igst, pos, rates, 1);
      addToHsn(hsnB2c_, inv, totals, 1);
    }
  }

  // Collects the lines whose HSN is missing or malformed, counted from 1 as on the bill: faults in
  // the second and fifth line of A-7 give "A-7 (2, 5)".
  void noteHsnFaults(const Value& inv, const std::string& no) {
    std::string lines;
    size_t n = 0;
    for (const Value& line : inv["items"]) {
      ++n;
      if (hsnValid(textField(line, "hsn"))) continue;
      if (!lines.empty()) lines += ", ";
      lines += std::to_string(n);
    }
    if (!lines.empty()) hsnFaults_.push_back(no + " (" + lines + ")");
  }

  // One warning covers all faulty bills. It lists at most six, while `n` counts them all: with
  // eight bills, six are listed, then the ellipsis, and `n` is 8.
  void warnHsn() {
    if (hsnFaults_.empty()) return;
    std::string bills;
    for (size_t i = 0; i < hsnFaults_.size() && i < 6; ++i) bills += (i ? ", " : "") + hsnFaults_[i];
    if (hsnFaults_.size() > 6) bills += "…";
    warnings_.add(Said{hsnFaults_.size() == 1 ? "gf_r1_hsn_one" : "gf_r1_hsn_many",
                       {{"n", std::to_string(hsnFaults_.size())}, {"bills", bills}}});
  }

  // Adds sales made without an invoice to the small-sale rows and the B2C HSN table. They are
  // treated as supplies within the seller's state, with the tax split into equal halves.
  void addCounterSales(const std::vector<const Value*>& sales) {
    if (sales.empty()) return;
    // The keys are views into the product records, so no id is copied. If two products share an
    // id, the later one wins.
    std::unordered_map<std::string_view, const Value*> products;
    for (const Value* p : in_.products)
      if (p && p->is_object()) {
        const Value* id = p->find("id");
        if (id && id->is_string()) products[id->string()] = p;
      }
    size_t zeroRated = 0;
    for (const Value* sale : sales) {
      // A sale whose invoice is gone (deleted as paperwork only) is a counter sale again.
      static const Key kInvoiceId{"invoiceId"};
      // A sale that still has its invoice is skipped, as it would otherwise count twice. The
      // invoice may be dated in another month, because the scan looks up named ids across the
      // whole register.
      const Value* invoiceId = sale->find(kInvoiceId);
      if (invoiceId && invoiceId->is_string() && !invoiceId->string().empty() && invoiceById(invoiceId->string()))
        continue;
      const Value& lines = (*sale)["lines"];
      if (!lines.is_array() || lines.empty()) continue;
      double listSum = 0;
      for (const Value& l : lines) listSum += finiteOr0(numberField(l, "qty")) * finiteOr0(numberField(l, "price"));
      // Nothing can be shared out over a list sum of zero or less, and this also guards the
      // division below.
      if (!(listSum > 0)) continue;
      // Spreads the difference between list prices and the amount of the sale evenly over its
      // lines. Lines of 2 x 100 and 1 x 50 sold for 225 give 225 / 250 = 0.9, so they count as 180
      // and 45.
      const double share = finiteOr0(numberField(*sale, "amount")) / listSum;
      for (const Value& l : lines) {
        const Value* product = nullptr;
        if (const Value* pid = l.find("productId"); pid && pid->is_string()) {
          auto it = products.find(pid->string());
          if (it != products.end()) product = it->second;
        }
        // The rate stored on the sale line comes first, then the product's present rate, then 0.
        double rate = numberField(l, "gst");
        if (!std::isfinite(rate)) rate = product ? numberField(*product, "gstRate") : NAN;
        if (!std::isfinite(rate)) rate = 0;
        // Counts lines filed at 0% without the product confirming it: the product is unknown, or
        // its own rate is not 0. A product really kept at 0% raises no warning.
        if (rate == 0 && (!product || numberField(*product, "gstRate") != 0)) ++zeroRated;
        const double qty = finiteOr0(numberField(l, "qty"));
        const double v = qty * finiteOr0(numberField(l, "price")) * share;
        // The price contains the tax, so the tax is taken out of it: 118 at 18% is 100 taxable
        // with 9 CGST and 9 SGST.
        const double t = inclusiveTax(v, rate);
        LineTotals lt;
        lt.taxable = v - t;
        lt.cgst = t / 2;
        lt.sgst = t / 2;
        TaxSums& row = b2cs_.at(false, seller_, rate);
        row.add(lt, 1);
        const std::string name = textField(l, "name");
        // For an unknown product the HSN stays empty, and the empty unit makes uqc() return NOS.
        hsnB2c_.add(product ? textField(*product, "hsn") : "", name.empty() && product ? textField(*product, "name") : name,
                    uqc(product ? textField(*product, "unit") : ""), rate, qty, lt, 1);
      }
    }
    if (zeroRated)
      warnings_.add(Said{zeroRated == 1 ? "gf_r1_counter_zero_one" : "gf_r1_counter_zero_many",
                         {{"n", std::to_string(zeroRated)}}});
  }

  // Follows the section of the sale it corrects. With a buyer GSTIN it is listed under CDNR,
  // against a large IGST bill without one under CDNUR, and otherwise it is taken off the
  // small-sale rows. In each case its goods leave the HSN table that the matching kind of bill
  // feeds.
  void addNote(const Value& note) {
    const InvoiceTotals totals = invoiceTotals(note, true);
    const bool igst = taxTypeOf(&note["taxType"]) == TaxType::Igst;
    const std::string no = textField(note, "no");
    // Null when the note names no invoice or the invoice is not in the register. The GSTIN and the
    // place then come from the note alone.
    const Value* inv = invoiceById(textField(note, "invoiceId"));
    std::string ctin = compactUpper(textField(note, "custGstin"));
    if (ctin.empty() && inv) ctin = compactUpper(textField(*inv, "billGstin"));
    // The place: the invoice's; else the buyer GSTIN's state; else the
    // seller's own, except an IGST note with neither (its state is unknown).
    std::string pos = inv ? placeOf(*inv, seller_) : gstinState(ctin);
    if (pos.empty() && !igst) pos = seller_;
    const RateSums rates = byRate(note, totals);
    // The value is the note's stored total, while the rate rows come from its recomputed lines.
    const double val = round2(finiteOr0(numberField(note, "total")));
    if (!ctin.empty()) {
      notePieces_.push_back({Section::Cdnr, ctin,
                             withItms(Json{{"ntty", "C"},
                                  {"nt_num", first16(no)},
                                  {"nt_dt", portalDate(textField(note, "date"), '-')},
                                  {"val", val},
                                  {"pos", pos.empty() ? seller_ : pos},
                                  {"rchrg", "N"},
                                  {"inv_typ", "R"}},
                                         itms(rates, igst)),
                             rates.size()});
      ++counts_.cdnr;
      addToHsn(hsnB2b_, note, totals, -1);
      return;
    }
    // What counts is the size of the invoice, not of the note: a note of 500 against an IGST bill
    // of 150000 is listed singly. If the invoice cannot be found, the note goes to the small-sale
    // rows.
    const bool againstB2cl = inv && taxTypeOf(&(*inv)["taxType"]) == TaxType::Igst &&
                             compactUpper(textField(*inv, "billGstin")).empty() &&
                             invoiceTotals(*inv, false).grandTotal > kB2clAbove;
    if (againstB2cl) {
      notePieces_.push_back({Section::Cdnur, "",
                             withItms(Json{{"typ", "B2CL"},
                                  {"ntty", "C"},
                                  {"nt_num", first16(no)},
                                  {"nt_dt", portalDate(textField(note, "date"), '-')},
                                  {"val", val},
                                  {"pos", pos}},
                                         itms(rates, true)),
                             rates.size()});
      ++counts_.cdnur;
    } else {
      if (pos.empty() || pos == "00") {
        // Counted in the seller's own state, so as an intra-state supply:
        // the IGST it carried is taken off as its CGST and SGST halves.
        warnings_.add(Said{"gf_r1_note_state", {{"no", no}}});
        pos = seller_;
        b2cs_.add(false, pos, asIntraState(rates), -1);
      } else {
        b2cs_.add(igst, pos, rates, -1);
      }
    }
    addToHsn(hsnB2c_, note, totals, -1);
  }

  // Turns the small-sale rows into pieces once all sales and notes are in.
  void addB2csPieces(std::vector<Piece>& pieces) {
    for (const B2csRow& r : b2cs_.rows()) {
      const double txval = round2(r.sums.txval);
      // Tested after rounding, so a row whose sales and returns cancel out is dropped even if
      // adding fractions left a tiny remainder.
      if (txval == 0) continue;
      if (txval < 0) {
        // The portal takes no negative rows: the return of the sale's month carries them.
        warnings_.add(Said{"gf_r1_b2cs_negative", {{"type", r.inter ? "INTER" : "INTRA"}, {"pos", r.pos},
                                                   {"rate", jsNumberText(r.rate)}, {"amount", inr(-txval)}}});
        continue;
      }
      Json row = {{"sply_ty", r.inter ? "INTER" : "INTRA"}, {"pos", r.pos}, {"typ", "OE"}, {"rt", r.rate},
                  {"txval", txval}};
      if (r.inter) {
        row["iamt"] = round2(r.sums.iamt);
      } else {
        row["camt"] = round2(r.sums.camt);
        row["samt"] = round2(r.sums.samt);
      }
      row["csamt"] = round2(r.sums.csamt);
      pieces.push_back({Section::B2cs, "", std::move(row), 1});
      ++counts_.b2cs;
    }
  }

  // Each table numbers its rows from 1. A quantity below zero, when more came back than was sold,
  // is written as 0 with a warning; the amounts keep their sign.
  void addHsnPieces(const HsnTable& table, Section section, std::vector<Piece>& pieces) {
    int num = 0;
    for (const HsnRow& r : table.rows()) {
      double qty = r.qty;
      if (qty < 0) {
        warnings_.add(Said{"gf_r1_hsn_negative", {{"hsn", r.hsn}}});
        qty = 0;
      }
      // Member by member: a braced list would build every member twice.
      Json row = Json::object();
      row["num"] = ++num;
      row["hsn_sc"] = r.hsn;
      row["desc"] = r.desc;
      row["uqc"] = r.uqc;
      row["qty"] = round3(qty);
      row["rt"] = r.rate;
      row["txval"] = round2(r.sums.txval);
      row["iamt"] = round2(r.sums.iamt);
      row["camt"] = round2(r.sums.camt);
      row["samt"] = round2(r.sums.samt);
      row["csamt"] = round2(r.sums.csamt);
      pieces.push_back({section, "", std::move(row), 1});
    }
  }

  // The invoices the month's notes and counter sales name, found in one
  // pass over all invoices (a register holds tens of thousands; a month
  // names a few hundred).
  void nameWantedInvoices(const std::vector<const Value*>& notes, const std::vector<const Value*>& sales) {
    // Notes each wanted id with a null invoice, which scanInvoices fills in. Null therefore means
    // "not found", and an id named twice is kept once.
    static const Key kInvoiceId{"invoiceId"};
    for (const auto* list : {&notes, &sales})
      for (const Value* d : *list)
        if (const Value* v = d->find(kInvoiceId); v && v->is_string() && !v->string().empty())
          byId_.emplace(v->string(), nullptr);
  }
  // One pass over every invoice: those dated in the month, and the ones
  // named. Each record is asked for from memory sixteen places ahead.
  std::vector<const Value*> scanInvoices() {
    static const Key kId{"id"};
    constexpr size_t kAhead = 16;
    const auto& all = in_.invoices;
    std::vector<const Value*> out;
    for (size_t i = 0; i < all.size(); ++i) {
      if (i + kAhead < all.size() && all[i + kAhead]) detail::prefetchBytes(all[i + kAhead], detail::kFrontBytes);
      const Value* inv = all[i];
      if (!inv || !inv->is_object()) continue;
      // Done before the id lookup, because a month's invoice belongs in the list even when no note
      // or sale names any.
      if (dateInMonth(*inv, in_.month)) out.push_back(inv);
      if (byId_.empty()) continue;
      const Value* v = inv->find(kId);
      if (!v || !v->is_string()) continue;
      auto it = byId_.find(v->string());
      if (it != byId_.end()) it->second = inv;  // of two with one id the later wins, as indexInvoices
    }
    sortByDateAndNumber(out);
    return out;
  }
  // Finds only ids noted by nameWantedInvoices. An id that was not noted and one whose invoice is
  // gone both give null, so callers need a single test.
  const Value* invoiceById(std::string_view id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
  }

  const Gstr1Input& in_;
  std::string gstin_, seller_;
  // The keys are views into the note and sale records, which have to stay in place while the
  // builder lives.
  std::unordered_map<std::string_view, const Value*> byId_;
  Warnings warnings_;
  Gstr1Counts counts_;
  std::vector<Piece> invoicePieces_, notePieces_;
  B2csRows b2cs_;
  HsnTable hsnB2b_, hsnB2c_;
  std::vector<std::string> hsnFaults_;
};

}  // namespace

// An items limit of 0 stands for the default limit.
Gstr1Result gstr1Json(const Gstr1Input& input, size_t itemsPerFile) {
  return Gstr1Builder(input).build(itemsPerFile == 0 ? kGstr1ItemsPerFile : itemsPerFile);
}

// `warnings` and `warningsSaid` hold the same warnings in the same order, so entry i of one is the
// text of entry i of the other.
Json toJson(const Gstr1Result& r) {
  Json warnings = Json::array(), said = Json::array();
  for (const Said& s : r.warnings) {
    warnings.push_back(s.english());
    said.push_back(s.json());
  }
  Json files = Json::array();
  for (const Json& f : r.files) files.push_back(f);
  return Json{{"json", r.json},
              {"files", std::move(files)},
              {"warnings", std::move(warnings)},
              {"warningsSaid", std::move(said)},
              {"counts",
               {{"b2b", r.counts.b2b}, {"b2cl", r.counts.b2cl}, {"b2cs", r.counts.b2cs}, {"cdnr", r.counts.cdnr},
                {"cdnur", r.counts.cdnur}}},
              {"lineItems", r.lineItems}};
}

}  // namespace brisko::gst
