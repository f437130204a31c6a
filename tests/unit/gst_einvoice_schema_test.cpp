// Every e-invoice file the program writes passes the government's e-invoice
// schema, checked by a real JSON-schema validator (Ajv, run by node over
// tests/tools/einv_schema_check.js): 240 generated invoices of every kind,
// from a fixed seed, each first passing checkEDoc.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

#include "billing/gst/edoc.hpp"
#include "command_run.hpp"
#include "gst_fixture.hpp"

namespace brisko {
namespace {

using namespace gsttest;

// Builds invoices from a seeded random engine and has an external node validator judge the
// e-invoice files einvJson makes of them. The first test runs each invoice with its form through
// checkEDoc, gathers the files in one array and starts the validator once for the whole batch. The
// second spoils two members of a sound file and expects a refusal that names both, so a validator
// that passes everything would be noticed.
class InvoiceMaker {
 public:
  explicit InvoiceMaker(uint64_t seed) : rng_(seed) {}

  // Invoice n and its e-document form. The kinds take turns; discounts, free
  // lines, charges, cess, packs, services, awkward names and the transport
  // details vary at random.
  std::pair<Json, Json> make(int n) {
    // 240 invoices give 30 of each kind, since n % 8 walks the table in order.
    static const char* kKinds[] = {"intra", "inter", "SEZWP", "SEZWOP", "EXPWP", "EXPWOP", "reverse", "DEXP"};
    const std::string kind = kKinds[n % 8];
    const bool exportSale = kind == "EXPWP" || kind == "EXPWOP";
    const bool withoutTax = kind == "SEZWOP" || kind == "EXPWOP";
    // State 27 is the seller's own, so these three kinds are billed CGST+SGST below; the others
    // draw a state outside it and are billed IGST.
    const std::string buyerState = kind == "intra" || kind == "reverse" || kind == "DEXP" ? "27" : pick({"29", "24", "07", "33"});

    // Days stop at 28 so the date exists in whichever month is drawn. 5, 7 and 11 share no factor
    // with 8, so the number and name variants reach every kind.
    Json inv = {{"id", "inv_" + std::to_string(n)},
                {"no", n % 5 == 0 ? "INV/25-26/" + std::to_string(n + 1) : "INV-B" + std::to_string(1000 + n)},
                {"date", "2025-" + two(1 + below(12)) + "-" + two(1 + below(28))},
                {"billTo", n % 7 == 0   ? "  M/s \"Sharma\"   Traders\\Wholesale  "
                           : n % 11 == 3 ? "श्री गणेश ट्रेडर्स"
                                         : "Buyer " + std::to_string(n) + " Stores"},
                {"billAddress", below(6) == 0 ? "" : std::to_string(1 + below(300)) + ", Main Road, Town"},
                {"billGstin", exportSale ? "" : gstinOf(buyerState, n)},
                {"placeOfSupply", exportSale ? "96" : buyerState},
                {"taxType", kind == "intra" || kind == "reverse" || kind == "DEXP" ? "cgst-sgst" : "igst"},
                {"items", Json::array()}};
    // An invoice without a billing address gets a delivery address, so none is left without both.
    if (inv["billAddress"] == "") inv["shipTo"] = "Godown " + std::to_string(n) + ", Ring Road";
    if (kind != "intra" && kind != "inter" && kind != "reverse") inv["supplyType"] = kind;
    if (kind == "reverse") inv["reverseCharge"] = true;
    if (below(3) == 0) inv["shipping"] = money(50, 900);
    if (below(4) == 0) inv["packaging"] = money(10, 300);
    if (below(5) == 0) inv["otherCharges"] = money(10, 300);
    inv["roundOff"] = below(2) == 0;

    const int lines = 1 + below(12);
    for (int l = 0; l < lines; ++l) inv["items"].push_back(lineFor(withoutTax, l));

    Json frm = form();
    frm["toPin"] = exportSale ? "" : std::to_string(110001 + below(800000));
    frm["toPlace"] = pick({"Bengaluru", "Surat", "Nashik", "New Delhi"});
    frm["distance"] = below(4001);
    frm["vehicleNo"] = below(3) == 0 ? "" : pick({"MH12AB1234", "ka 05 mn 4321", "GJ1X9876", "dl-3c-ab-0001"});
    if (below(2) == 0) {
      // The offset keeps the transporter's GSTIN apart from a buyer's: for n = 7 gstinOf puts 6007
      // in it, against 1007 for the buyer.
      frm["transporterId"] = gstinOf("27", 5000 + n);
      frm["transporterName"] = "Swift Roadways";
    }
    return {inv, frm};
  }

 private:
  Json lineFor(bool withoutTax, int l) {
    static const double kRates[] = {0, 0.25, 3, 5, 12, 18, 28};
    const bool service = below(8) == 0;
    const bool loose = below(4) == 0;
    Json line = {{"name", l % 9 == 4 ? std::string(320, 'x') : "Item  " + std::to_string(l) + "\t\"Gold\" brand"},
                 {"hsn", service ? "998314" : pick({"1006", "100630", "10063020", "15121110", "07133100"})},
                 {"qty", loose ? std::round(money(0.1, 50) * 1000) / 1000 : 1 + below(40)},
                 {"unit", loose ? "kg" : pick({"pcs", "box", "dozen", "bag", "case", "pc", "ft"})},
                 {"rate", money(1, 25000)},
                 {"gstRate", withoutTax ? 0 : kRates[below(7)]}};
    if (below(4) == 0) line["discount"] = money(0, 500);
    if (below(5) == 0) line["cessRate"] = pick({1, 12, 22});
    if (below(7) == 0) {
      // Must follow the discount draw above: a line that drew a discount and then turns out free
      // has it taken off again.
      line["rate"] = 0;
      line["free"] = true;
      line.erase("discount");
    }
    if (line.value("unit", "") == "box") line["packSize"] = 12;
    return line;
  }

  // Gives 0 to n - 1; n must be above zero, because it is the divisor.
  int below(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }
  double money(double lo, double hi) {
    return std::round(std::uniform_real_distribution<double>(lo, hi)(rng_) * 100) / 100;
  }
  // The options must share one type and there must be at least one, since an empty list would call
  // below(0).
  template <class T>
  T pick(std::initializer_list<T> options) {
    return *(options.begin() + below(static_cast<int>(options.size())));
  }
  static std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

  // Each draw advances this state, so adding or moving a draw changes the invoices that follow it.
  std::mt19937_64 rng_;
};

// Runs the validator over a JSON array of e-invoice files; its exit status and output.
std::pair<int, std::string> validate(const Json& files, const std::string& name) {
  // The process id keeps test programs running at the same time off each other's file.
  const auto path = std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()) + ".json");
  // The unnamed stream closes at the end of this statement, so the text is on file before node
  // opens it.
  std::ofstream(path) << toJsonText(files);
  const std::string cmd = std::string("node ") + BRISKO_SOURCE_DIR + "/tests/tools/einv_schema_check.js " +
                          BRISKO_SOURCE_DIR + "/tests/fixtures/gst/einvoice-schema-v1.1.json " + path.string() +
                          " 2>&1";
  CommandRun run = runCommand(cmd);
  std::filesystem::remove(path);
  return {run.exitCode, std::move(run.out)};
}

TEST(GstEInvoiceSchema, GeneratedInvoicesOfEveryKindPassTheOfficialSchema) {
  constexpr int kInvoices = 240;
  InvoiceMaker maker(20250801);
  Json files = Json::array();
  for (int n = 0; n < kInvoices; ++n) {
    const auto [inv, frm] = maker.make(n);
    const auto checked = gst::checkEDoc(*makeRecord(inv), *makeRecord(business()), *makeRecord(frm),
                                        gst::EDocKind::EInvoice);
    for (const Said& e : checked.errors) ADD_FAILURE() << "invoice " << n << " refused: " << e.english();
    // einvJson returns an array itself, so files is an array of arrays.
    files.push_back(gst::einvJson(*makeRecord(inv), *makeRecord(business()), *makeRecord(frm)));
  }
  const auto [status, out] = validate(files, "brisko-einv-");
  EXPECT_EQ(status, 0) << out;
  // The count is compared too, so a validator that read fewer files would fail here.
  EXPECT_EQ(out, "valid " + std::to_string(kInvoices) + "\n");
}

// The validator is live: the faults of files built without leaving empty
// fields out are caught, with the member named.
TEST(GstEInvoiceSchema, TheValidatorRefusesEmptyTransporterAndAddress) {
  Json doc = gst::einvJson(*makeRecord(invoice()), *makeRecord(business()), *makeRecord(form()))[0];
  doc["EwbDtls"]["TransId"] = "";
  doc["BuyerDtls"]["Addr1"] = "";
  // The inner array restores the file's own form around doc, and the outer one is the list of
  // files.
  const auto [status, out] = validate(Json::array({Json::array({doc})}), "brisko-einv-bad-");
  EXPECT_NE(status, 0);
  EXPECT_NE(out.find("TransId"), std::string::npos) << out;
  EXPECT_NE(out.find("Addr1"), std::string::npos) << out;
}

}  // namespace
}  // namespace brisko
