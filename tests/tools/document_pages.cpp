// Writes the printed pages of a sample business into a folder, through the
// same operations the page calls: a tax invoice, a credit note against it
// and a statement of account. As the page does, it first says what QR to
// draw (OUT_DIR/upi-payload.txt) and takes the drawing back (a file holding
// its data:image/ address). scripts/document_screens.sh turns the pages
// into the pictures in docs/screens.
//
//   brisko_document_pages OUT_DIR [QR_PICTURE_FILE]
//   brisko_document_pages --pdf JPEG_FILE PDF_FILE   (the page's PDF step)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bridge/registry.hpp"
#include "core/clock.hpp"
#include "core/records.hpp"
#include "core/store.hpp"
#include "platform/crypto/crypto.hpp"

using namespace brisko;

namespace {

// Fills a store with one sample business and asks the operations for its printed pages, saving
// each answer as an HTML file. `main` takes one of two paths: `--pdf` hands over to `writePdf` and
// touches no sample data, while the other fills the store, writes the QR payload, picks up the
// drawing and then writes the three pages through `write`. The invoice is passed to its operation
// whole, but the credit note is named by id and so has to be in the store first. The figures in
// the constants, the ledger and the statement call must agree with each other.
const Json kBusiness = {{"name", "Gupta Traders"},
                        {"legalName", "Gupta Traders Pvt Ltd"},
                        {"address", "12 MG Road, Shivajinagar, Pune, Maharashtra 411005"},
                        {"dialCode", "+91"},
                        {"phone", "9876543210"},
                        {"gstin", "27AAPFU0939F1ZV"},
                        {"gstStatus", "registered"},
                        {"upiId", "gupta@okaxis"},
                        {"upiName", "Gupta Traders"},
                        {"bankAccounts", Json::array({{{"id", "b1"},
                                                       {"bankName", "HDFC Bank"},
                                                       {"accountNumber", "50100012345678"},
                                                       {"ifsc", "HDFC0001234"},
                                                       {"branch", "FC Road"},
                                                       {"isDefault", true}}})}};

// The lines come to 18900 (10 × 1850 − 500, plus 5%), 8988 (8560 plus 5%), 6400 (no tax) and
// 2732.88 (2316 plus 18%). With 120 shipping that is 37140.88, which rounds to the 37141 that
// `ledger` books for INV-0007. Change a quantity, rate or tax here and that row has to change too.
const Json kInvoice = {
    {"id", "inv_sample1"},
    {"no", "INV-0007"},
    {"date", "2026-01-05"},
    {"fy", "2025-26"},
    {"billTo", "Sharma Stores"},
    {"billPhone", "9822012345"},
    {"billAddress", "4 Station Road, Nashik"},
    {"billGstin", "27AABCS1429B1Z1"},
    {"taxType", "cgst-sgst"},
    {"note", "Against order SO-0003"},
    {"shipping", 120},
    {"roundOff", true},
    {"ackNo", "112410000123"},
    {"ackDate", "2026-01-05"},
    {"irn", "8f3a9c1e5b7d2f4a6c8e0b1d3f5a7c9e1b3d5f7a9c1e3b5d7f9a1c3e5b7d9f1a"},
    {"items", Json::array({{{"name", "Basmati Rice 25 kg"}, {"hsn", "1006"}, {"qty", 10}, {"unit", "bag"},
                            {"rate", 1850}, {"discount", 500}, {"gstRate", 5}},
                           {{"name", "Sunflower Oil 15 l"}, {"desc", "Tin"}, {"hsn", "1512"}, {"qty", 4},
                            {"unit", "tin"}, {"rate", 2140}, {"gstRate", 5}},
                           {{"name", "Toor Dal (तूर दाल)"}, {"hsn", "0713"}, {"qty", 50}, {"unit", "kg"}, {"rate", 128},
                            {"gstRate", 0}},
                           {{"name", "Detergent Powder 1 kg"}, {"hsn", "3402"}, {"qty", 24}, {"unit", "pcs"},
                            {"rate", 96.5}, {"gstRate", 18}}})}};

// `invoiceId` must stay equal to the id in `kInvoice`, and `id` to the one `main` passes to
// creditNoteHTML. The amount is 2 × 1850 − 100 = 3600, plus 5% tax = 3780, the credit `ledger`
// books for CN-0003. The discount of 100 is the invoice's 500 on ten bags, taken for two.
const Json kCreditNote = {{"id", "cn_sample1"},
                          {"no", "CN-0003"},
                          {"date", "2026-01-12"},
                          {"invoiceId", "inv_sample1"},
                          {"customer", "Sharma Stores"},
                          {"custPhone", "9822012345"},
                          {"custGstin", "27AABCS1429B1Z1"},
                          {"taxType", "cgst-sgst"},
                          {"items", Json::array({{{"name", "Basmati Rice 25 kg"}, {"hsn", "1006"}, {"qty", 2},
                                                  {"unit", "bag"}, {"rate", 1850}, {"discount", 100}, {"gstRate", 5}}})},
                          {"reason", "Two bags torn in transit"}};

// Without a drawing from the page, a plain stand-in picture takes its place.
const char* kStandInQr =
    "data:image/svg+xml;base64,"
    "PHN2ZyB4bWxucz0iaHR0cDovL3d3dy53My5vcmcvMjAwMC9zdmciIHZpZXdCb3g9IjAgMCA3IDciPjxwYXRoIGQ9Ik0wIDBoN3Y3SDB6IiBmaWxs"
    "PSIjZmZmIi8+PHBhdGggZD0iTTAgMGgzdjNIMHpNNCAwaDN2M0g0ek0wIDRoM3YzSDB6TTQgNGgxdjFINHpNNiA2aDF2MUg2eiIvPjwvc3ZnPg==";

// The rows of the statement, oldest first. The balance runs 8500, 3500, 17750, 7750, 17610, 54751,
// 50971 and ends at 38971, the closing balance `main` passes to statementHTML beside these rows.
Json ledger() {
  Json entries = Json::array();
  double balance = 0;
  // Holds `balance` by reference, so each row carries the sum of all rows before it and its own.
  // The calls must therefore stay in date order: a debit raises what the customer owes, a credit
  // lowers it.
  auto add = [&](const char* date, const char* kind, const std::string& ref, double debit, double credit) {
    balance += debit - credit;
    entries.push_back({{"date", date}, {"kind", kind}, {"ref", ref}, {"debit", debit}, {"credit", credit},
                       {"balance", balance}});
  };
  add("2025-10-01", "opening", "Opening balance", 8500, 0);
  add("2025-10-18", "payment", "UPI · opening", 0, 5000);
  add("2025-11-04", "bill", "Invoice INV-0003", 14250, 0);
  add("2025-11-20", "payment", "CHEQUE · Chq 004512", 0, 10000);
  add("2025-12-09", "bill", "Invoice INV-0005", 9860, 0);
  add("2026-01-05", "bill", "Invoice INV-0007", 37141, 0);
  add("2026-01-12", "return", "Return CN-0003", 0, 3780);
  add("2026-01-15", "payment", "BANK", 0, 12000);
  return entries;
}

// Two things count as failure: an operation that gave an Error, and one that succeeded with
// something other than text. Both are checked before the file is opened, so a failed page leaves
// an earlier file of that name as it was.
bool write(const std::filesystem::path& file, const Result<Json>& page) {
  if (!page.ok() || !page.value().is_string()) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), page.ok() ? "not a page" : page.error().c_str());
    return false;
  }
  std::ofstream(file) << page.value().get<std::string>();
  return true;
}

}  // namespace

// A picture of a page made into its PDF by the operation the page calls.
int writePdf(const Registry& ops, OpContext& ctx, const char* jpegFile, const char* pdfFile) {
  // Opened as binary, so that no platform alters line-end bytes inside the picture.
  std::ifstream in(jpegFile, std::ios::binary);
  const crypto::Bytes jpeg(std::istreambuf_iterator<char>(in), {});
  // Arguments travel as JSON, which has no type for raw bytes, so the picture goes in as base64
  // text and the PDF comes back the same way.
  const auto answer = ops.call(ctx, "pdfFromJpeg", Json::array({crypto::base64Encode(jpeg)}));
  if (!answer.ok()) {
    std::fprintf(stderr, "pdfFromJpeg: %s\n", answer.error().c_str());
    return 1;
  }
  const auto pdf = crypto::base64Decode(answer.value()["pdf"].get<std::string>());
  // Written by length rather than as a string, since a PDF may hold zero bytes.
  std::ofstream(pdfFile, std::ios::binary).write(reinterpret_cast<const char*>(pdf->data()),
                                                static_cast<std::streamsize>(pdf->size()));
  std::printf("%s: %d page(s)\n", pdfFile, answer.value()["pages"].get<int>());
  return 0;
}

// Exits with 0 when everything was written, 1 when an operation failed and 2 when the arguments do
// not fit. The `--pdf` form is tested first because its four arguments would otherwise be turned
// away by the count check below.
int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--pdf") {
    // The PDF step works from its argument alone; the empty store is here because an OpContext is
    // made from one.
    FixedClock clock{0};
    SeededRandom random{7};
    ManualTimers timers;
    Store store{clock, random, timers};
    OpContext ctx{store};
    return writePdf(operations(), ctx, argv[2], argv[3]);
  }
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: brisko_document_pages OUT_DIR [QR_PICTURE_FILE]\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  // A clock that stands still and a fixed seed, so that nothing in the pages varies with the time
  // or the run.
  FixedClock clock{1769580000000};
  SeededRandom random{7};
  ManualTimers timers;
  Store store{clock, random, timers};
  store.setState({{"locked", Field::of(Json(false))},
                  {"activeBizId", Field::of(Json("biz_sample"))},
                  {"hasVault", Field::of(Json(true))},
                  {"session", Field::of(Json(nullptr))},
                  {"business", Field::of(kBusiness)},
                  {"receiptPrefs", Field::of(Json{{"terms", "Goods once sold are not taken back. Interest at 18% after 30 days."}})},
                  {"lang", Field::of(Json("en"))},
                  {"invoices", Field::of(makeList({makeRecord(kInvoice)}))},
                  {"creditNotes", Field::of(makeList({makeRecord(kCreditNote)}))}});
  OpContext ctx{store};
  const Registry& ops = operations();
  const auto needed = ops.call(ctx, "invoiceDrawings", Json::array({kInvoice}));
  if (!needed.ok()) std::fprintf(stderr, "invoiceDrawings: %s\n", needed.error().c_str());
  // The payload file appears only when there is something to draw, so a script can take its
  // absence as "no QR needed".
  if (needed.ok() && needed.value()["upiQr"].is_object())
    std::ofstream(out / "upi-payload.txt") << needed.value()["upiQr"].value("payload", "");
  std::string qr = kStandInQr;
  if (argc == 3) std::getline(std::ifstream(argv[2]), qr);
  bool ok = write(out / "invoice.html", ops.call(ctx, "invoiceHTML", {kInvoice, {{"upiQr", qr}}, false}));
  // `&=` does not short-circuit, so each page is tried even after another has failed, and one run
  // reports every failure.
  ok &= write(out / "credit-note.html", ops.call(ctx, "creditNoteHTML", {"cn_sample1", false}));
  const Json party = {{"name", "Sharma Stores"}, {"phone", "9822012345"}, {"address", "4 Station Road, नाशिक"},
                      {"gstin", "27AABCS1429B1Z1"}, {"creditDays", 30}};
  // The buckets must add up to the closing balance below: 25361 + 9860 + 0 + 3750 = 38971.
  const Json ageing = {{"d0_30", 25361}, {"d31_60", 9860}, {"d61_90", 0}, {"d90p", 3750}};
  ok &= write(out / "statement.html",
              ops.call(ctx, "statementHTML", {party, ledger(), 38971, ageing, "2026-01-28", false}));
  return ok ? 0 : 1;
}
