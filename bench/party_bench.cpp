// The khata on the generated five-year distributor (about 2,000 parties and
// 50,000 bills), called as the bridge's core loop calls it: the party list
// with every party's due, the collections and the duplicates (khataView),
// and the khata of the party with the most bills (partyKhata: its ledger,
// due, ageing and collection). Reported as the 50th and 95th percentile.
//
// Baselines measured in the same run: round2 through the same registry
// (what any call costs the bridge at least), and one walk over every sale
// reading its open balance (saleBalance), the least any list of dues reads.
#include "billing/party/ledger.hpp"
#include "bench_args.hpp"
#include "open_business.hpp"

namespace brisko::bench {
namespace {

constexpr size_t kCalls = 30;

// The saved party with the most bills, and how many it has.
std::pair<std::string, size_t> busiestParty(const State& state) {
  const Refs sales = refsOf(*state.list("sales"));
  std::pair<std::string, size_t> best{"", 0};
  for (const auto& c : *state.list("contacts")) {
    const size_t n = partySales(*c, sales).size();
    if (n > best.second) best = {textField(*c, "id"), n};
  }
  return best;
}

void KhataThroughTheBridge(benchmark::State& st) {
  OpenBusiness b(benchScale());
  const auto [busiest, bills] = busiestParty(b.store.getState());
  std::vector<double> list, khata, round2Call, balances;
  for (auto _ : st) {
    for (size_t i = 0; i < kCalls; ++i) {
      auto t0 = Clock::now();
      auto view = operations().call(b.ctx, "khataView", Json::array({""}));
      list.push_back(msSince(t0));
      if (!view.ok()) {
        st.SkipWithError(("khataView refused: " + view.error()).c_str());
        return;
      }

      t0 = Clock::now();
      auto one = operations().call(b.ctx, "partyKhata", Json::array({busiest}));
      khata.push_back(msSince(t0));
      if (!one.ok()) {
        st.SkipWithError(("partyKhata refused: " + one.error()).c_str());
        return;
      }

      t0 = Clock::now();
      benchmark::DoNotOptimize(operations().call(b.ctx, "round2", parseJson("[1.005]").value()));
      round2Call.push_back(msSince(t0));

      t0 = Clock::now();
      double sum = 0;
      for (const auto& s : *b.store.getState().list("sales")) sum += saleBalance(*s);
      benchmark::DoNotOptimize(sum);
      balances.push_back(msSince(t0));
    }
  }
  report(st, "khataView", list);
  report(st, "partyKhata", khata);
  report(st, "baseline_round2", round2Call);
  report(st, "baseline_every_sale_balance", balances);
  st.counters["parties"] = static_cast<double>(b.store.getState().list("contacts")->size());
  st.counters["sales"] = static_cast<double>(b.store.getState().list("sales")->size());
  st.counters["busiest_party_bills"] = static_cast<double>(bills);
}
BENCHMARK(KhataThroughTheBridge)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brisko::bench
