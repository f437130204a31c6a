// Saving a 50-line tax invoice on the generated five-year distributor, as
// the bridge's core loop calls it: the page's JSON text parsed, the policy
// checked, the invoice checked, numbered and saved with its sale (50 stock
// movements), payment and activity entry in one state update. Reported as
// the 50th and 95th percentile of 100 calls. The target is under 20 ms.
//
// Baselines measured in the same run: round2 through the same registry
// (what any call costs the bridge at least) and a plain parse of the same
// invoice text (what reading the request costs before any rule).
#include "bench_args.hpp"
#include "open_business.hpp"

namespace brisko::bench {
namespace {

constexpr size_t kCalls = 100;
constexpr size_t kLines = 50;

// The page's text of a 50-line credit invoice, part paid, starting at item `n`.
std::string invoiceText(const Records& products, size_t n) {
  Json items = Json::array();
  for (size_t i = 0; i < kLines; ++i) {
    const Value& item = *products[((n * kLines + i) * 7919) % products.size()];
    items.push_back({{"name", textField(item, "name")},
                     {"productId", textField(item, "id")},
                     {"hsn", "8414"},
                     {"qty", 2},
                     {"rate", numberField(item, "price")},
                     {"gstRate", 18}});
  }
  const Json invoice = {{"date", "2026-01-05"},
                        {"billTo", "Buyer " + std::to_string(n)},
                        {"billPhone", "9876543210"},
                        {"billGstin", "29AAACR5055K1ZK"},
                        {"items", std::move(items)}};
  const Json payment = {{"mode", "credit"}, {"paidNow", 1000}, {"paidMode", "cash"}};
  return toJsonText(Json::array({invoice, payment, "B"}));
}

void AddInvoiceThroughTheBridge(benchmark::State& st) {
  OpenBusiness b(benchScale());
  const Records products = *b.store.getState().list("products");
  std::vector<double> addInvoice, round2Call, plainParse;
  size_t n = 0;
  for (auto _ : st) {
    for (size_t i = 0; i < kCalls; ++i, ++n) {
      const std::string text = invoiceText(products, n);

      auto t0 = Clock::now();
      auto answer = operations().call(b.ctx, "addInvoice", parseJson(text).value());
      addInvoice.push_back(msSince(t0));
      if (!answer.ok()) {
        st.SkipWithError(("addInvoice refused: " + answer.error()).c_str());
        return;
      }

      t0 = Clock::now();
      benchmark::DoNotOptimize(operations().call(b.ctx, "round2", parseJson("[1.005]").value()));
      round2Call.push_back(msSince(t0));

      t0 = Clock::now();
      benchmark::DoNotOptimize(parseJson(text));
      plainParse.push_back(msSince(t0));
    }
  }
  report(st, "addInvoice50", addInvoice);
  report(st, "baseline_round2", round2Call);
  report(st, "baseline_parse", plainParse);
  st.counters["invoices"] = static_cast<double>(b.store.getState().list("invoices")->size());
}

}  // namespace

BENCHMARK(AddInvoiceThroughTheBridge)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace brisko::bench
