// Steady-state cost of one poll of the customer-funds and customer-accounts processors: the
// list already holds every customer and the answer changes one of them.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/base/clock.h"
#include "core/monitor/processors/accounts.h"
#include "core/monitor/processors/customer_funds.h"

namespace vantrell {
namespace {

// Each stub does nothing: no sound is played, every SMS reports failure and no IP is looked up, so
// a poll costs only the processor's own work.
struct QuietSound : SoundPlayer {
    void play(const std::string&) override {}
};
struct QuietSms : SmsSender {
    bool send(const std::string&) override { return false; }
};
struct QuietLogger : Logger {
    void log(const std::string&) override {}
};
struct NoIp : IpLookup {
    std::string getIpAddress(const std::string&) override { return {}; }
};

// env is declared last, so every member it is built from already exists when it is constructed.
struct Bench {
    MonitorModel model;
    SettingsStore settings{"/nonexistent/proc2-bench/config.ini"};
    QuietSound sound;
    QuietSms sms;
    QuietLogger logger;
    NoIp ip;
    MonitorEnv env{model, settings, sound, sms, logger, ip};
};

// Every row's P/L comes from (i * 7919) % 20000 - 10000, plus 1 on the row at `changed`. For
// example, i = 3 gives 23757 % 20000 - 10000 = -6243. With changed = -1, no row differs.
CustomerFundsResult fundsAnswer(int n, int changed) {
    CustomerFundsResult d;
    d.totals.assign(13, 1000.0);
    for (int i = 0; i < n; ++i) {
        std::string key = "C";
        key += std::to_string(100000 + i);
        const std::string pnl = std::to_string((i * 7919) % 20000 - 10000 + (i == changed ? 1 : 0));
        d.rows.push_back(
            {key, "50000", "0", pnl, "0", pnl, "12", "3000", "47000", "50000", "低", "一部", key});
    }
    return d;
}

void BM_CustomerFunds(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Bench b;
    // The two answers differ only in row n / 2, which is row 500 when n is 1000.
    CustomerFundsResult answers[2] = {fundsAnswer(n, -1), fundsAnswer(n, n / 2)};
    // The first answer fills the list before timing starts, so the loop measures only polls
    // against a full list.
    processCustomerFunds(b.env, answers[0]);
    int k = 0;
    // ++k % 2 gives 1, 0, 1, … so each poll differs from the one before it by exactly one row.
    for (auto _ : state) processCustomerFunds(b.env, answers[++k % 2]);
    state.SetComplexityN(n);
}
BENCHMARK(BM_CustomerFunds)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One account row's markup, keyed R100000+i. The day cell runs 10 to 27 through i % 18, and the
// funds cell ends in ".50".
std::string accountPiece(int i, int funds) {
    std::string key = "R";
    key += std::to_string(100000 + i);
    std::string p = "\r\n<tr class=\"odd\" recordKey=\"";
    p += key;
    p += "\"><td style=\"text-align:left;overflow:hidden;text-overflow:ellipsis\"  width=\"4%\"  "
         "title=\"";
    p += key;
    p += "\">x</td><td style=\"text-align:left;overflow:hidden;text-overflow:ellipsis\"  "
         "width=\"5%\"  title=\"一部\">一部</td>"
         "<td style=\"text-align:left;\"  width=\"5%\"   >13800000000</td>"
         "<td style=\"text-align:left;\"  width=\"5%\"   >正常</td>"
         "<td style=\"text-align:left;\"  width=\"5%\"   >2024-05-";
    p += std::to_string(10 + i % 18);
    p += " 09:30:00</td><td style=\"text-align:right;\"  width=\"5%\"   >";
    p += std::to_string(funds);
    p += ".50</td>";
    return p;
}

AccountsResult accountsAnswer(int n, int changed) {
    std::vector<std::string> pieces;
    for (int i = 0; i < n; ++i)
        pieces.push_back(accountPiece(i, (i * 7919) % 100000 + (i == changed)));
    pieces.push_back("\r\n");
    return {pieces};
}

void BM_CustomerAccounts(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // The process-wide clock is fixed before the first poll and cleared after the loop, so polls
    // do not see a moving time.
    FixedClock clock{LocalDateTime{2024, 5, 17, 10, 0, 0}};
    Clock::setInstance(&clock);
    Bench b;
    const AccountsResult answers[2] = {accountsAnswer(n, -1), accountsAnswer(n, n / 2)};
    processAccounts(b.env, answers[0]);
    int k = 0;
    for (auto _ : state) processAccounts(b.env, answers[++k % 2]);
    Clock::setInstance(nullptr);
}
BENCHMARK(BM_CustomerAccounts)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantrell

BENCHMARK_MAIN();
