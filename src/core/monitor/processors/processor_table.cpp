/*
 * Binds each task result type to its processor on the handler. Each lambda holds a reference to
 * env, so env must outlive the handler. The online processor receives the publish callback only
 * when one was given. The quote lambda owns the HighLowEpisodes that carry the high/low alarm
 * state from one quote to the next.
 */
#include "core/monitor/processors/processor_table.h"

#include <utility>

#include "core/monitor/processors/processors.h"

namespace vantrell {

void registerProcessors(ResultHandler& handler, MonitorEnv& env,
                        std::function<void(std::unordered_set<std::string>)> publishOnline) {
    if (publishOnline)
        handler.on<OnlineResult>([&env, publish = std::move(publishOnline)](OnlineResult& r) {
            processOnline(env, r, publish);
        });
    else
        handler.on<OnlineResult>([&env](OnlineResult& r) { processOnline(env, r); });
    handler.on<PositionSummaryResult>([&env](auto& r) { processPositionSummary(env, r); });
    handler.on<ExposureResult>([&env](auto& r) { showExposure(env, r); });
    handler.on<PositionDetailsResult>([&env](auto& r) { processPositionDetails(env, r); });
    handler.on<CustomerFundsResult>([&env](auto& r) { processCustomerFunds(env, r); });
    handler.on<AccountsResult>([&env](auto& r) { processAccounts(env, r); });
    handler.on<QuoteResult>(
        [&env, episodes = HighLowEpisodes{}](auto& r) mutable { showQuote(env, episodes, r); });
    handler.on<TransfersResult>([&env](auto& r) { processTransfers(env, r); });
    handler.on<MonthlyFundsResult>([&env](auto& r) { processMonthHistory(env, r); });
}

}  // namespace vantrell
