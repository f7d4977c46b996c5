#pragma once

#include "core/collect/task_results.h"
#include "core/monitor/monitor_env.h"

namespace vantrell {

// The high/low alarm's open episodes, kept from one quote to the next.
struct HighLowEpisodes {
    bool high = false;
    bool low = false;
};

// Task 22: raises the high/low alarm, then shows the five texts of the quote (the sell price
// also as the current price). The sound plays at every quote within the distance setting
// ("dzbjingbao") of the day's high or low; an episode, which the journal, the messages and the
// escalation count, ends only once the price is "dzbhuiluo" points back beyond that level.
void showQuote(MonitorEnv& env, HighLowEpisodes& episodes, const QuoteResult& quote);
// Task 5: shows the member's three texts unchanged.
void showExposure(MonitorEnv& env, const ExposureResult& exposure);

}  // namespace vantrell
