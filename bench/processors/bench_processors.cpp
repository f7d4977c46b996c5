// Steady-state updates of the online-customers and position-details lists: each answer lists
// about as many rows as the list holds, with one departure, one arrival and a few changed
// values, as when the back office answers once a second.
#include <string>

#include <benchmark/benchmark.h>

#include "core/monitor/processors/online.h"
#include "core/monitor/processors/position_details.h"
#include "support/processor_rig.h"

namespace vantrell::testing {
namespace {

std::string address(int i) {
    return "10." + std::to_string(i / 65536 % 256) + "." + std::to_string(i / 256 % 256) + "." +
           std::to_string(i % 256 + 1);
}

// Customers first..first+n-1 on their own addresses, plus a group of four on one address.
OnlineResult onlineAnswer(int first, int n) {
    auto arr = nlohmann::json::array();
    for (int i = first; i < first + n; ++i)
        arr.push_back({{"traderid", "8" + std::to_string(100000 + i)},
                       {"tradername", "客户" + std::to_string(i)},
                       {"traderip", address(i)}});
    for (int i = 0; i < 4; ++i)
        arr.push_back({{"traderid", "9" + std::to_string(i)},
                       {"tradername", "同址" + std::to_string(i)},
                       {"traderip", "192.168.1.1"}});
    return {arr};
}

// Positions first..first+n-1; `tick` changes the floating P/L of a few of them.
PositionDetailsResult detailsAnswer(int first, int n, int tick) {
    auto arr = nlohmann::json::array();
    for (int i = first; i < first + n; ++i) {
        const int loss = (i % 97 == 0 ? tick : 0) + i % 1000 - 500;
        arr.push_back({{"id", "P" + std::to_string(i)},
                       {"customname", "客户" + std::to_string(i)},
                       {"commodityname", "现货白银15kg"},
                       {"holdqty", std::to_string(i % 9 + 1)},
                       {"bsFlag", i % 2 ? "买" : "卖"},
                       {"holdprice", "3,895.50"},
                       {"stoplossprice", "0.00"},
                       {"stopprofitprice", "0.00"},
                       {"floatingloss", std::to_string(loss) + ".25"},
                       {"organizationname", "一部"}});
    }
    return {arr};
}

void BM_OnlineUpdate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ProcessorRig rig;
    const auto a = onlineAnswer(0, n);
    const auto b = onlineAnswer(1, n);
    processOnline(rig.env, a);
    bool flip = false;
    for (auto _ : state) {
        processOnline(rig.env, (flip = !flip) ? b : a);
        rig.journal.events.clear();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_DetailsUpdate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ProcessorRig rig;
    const auto a = detailsAnswer(0, n, 0);
    const auto b = detailsAnswer(1, n, 7);
    processPositionDetails(rig.env, a);
    bool flip = false;
    for (auto _ : state) {
        processPositionDetails(rig.env, (flip = !flip) ? b : a);
        rig.journal.events.clear();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_OnlineUpdate)
    ->Arg(200)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DetailsUpdate)
    ->Arg(200)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vantrell::testing

BENCHMARK_MAIN();
