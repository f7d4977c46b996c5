#pragma once

#include <functional>
#include <string>

#include "core/journal/sample_row.h"

namespace vantrell {

class MonitorModel;

// The figures of the monitoring page as one sample taken at `at`; "--", "0" for a price that
// has not come yet and any text that is no number read as unknown.
SampleRow takeSample(const MonitorModel& model, std::string at);

// Takes one sample a minute from the model and hands it to the sink (the journal's writer and
// the charts). tick() runs on the main thread, often enough to see each minute begin; the
// first tick of a minute that finds any figure known takes that minute's sample, stamped
// "yyyy-mm-dd hh:nn:00" by Clock::instance(). While figures are still missing (the first
// answers of a start), a later tick of the minute that knows more hands the sample again;
// the journal fills the minute's row in.
class SampleWriter {
  public:
    using Sink = std::function<void(const SampleRow&)>;
    SampleWriter(const MonitorModel& model, Sink sink);

    void tick();

  private:
    const MonitorModel& model_;
    Sink sink_;
    std::string lastMinute_;
    int lastKnown_ = 0;  // figures known in lastMinute_'s sample
};

}  // namespace vantrell
