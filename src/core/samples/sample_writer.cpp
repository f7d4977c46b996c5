#include "core/samples/sample_writer.h"

#include <string_view>

#include "core/base/clock.h"
#include "core/base/text_ops.h"
#include "core/monitor/figures.h"
#include "core/monitor/monitor_model.h"

namespace vantrell {
namespace {

// A label's number without the unit or prefix the page shows with it ("元", "人", "持").
std::optional<double> figure(const MonitorModel& model, Figure id) {
    std::string text = model.text(id);
    for (const std::string_view cut : {"元", "人", "持"}) {
        for (auto at = text.find(cut); at != std::string::npos; at = text.find(cut))
            text.erase(at, cut.size());
    }
    return tryNumber(text);
}

// Quotes start at "0" before the first one arrives; no traded price is 0.
std::optional<double> quote(const MonitorModel& model, Figure id) {
    auto v = figure(model, id);
    if (v && *v == 0) return std::nullopt;
    return v;
}

int known(const SampleRow& r) {
    int n = 0;
    for (const auto f : kSampleFigures) n += (r.*f).has_value();
    return n;
}
constexpr int kFigures = static_cast<int>(kSampleFigures.size());

}  // namespace

SampleRow takeSample(const MonitorModel& model, std::string at) {
    SampleRow r;
    r.at = std::move(at);
    r.price = quote(model, Figure::Price);
    r.high = quote(model, Figure::High);
    r.low = quote(model, Figure::Low);
    r.zeroLevel = figure(model, Figure::ZeroLevel);
    // The page shows the magnitude and tells a short position by its green colour.
    r.pointValue = figure(model, Figure::PointValue);
    if (r.pointValue && model.label(Figure::PointValue).color == colors::green)
        r.pointValue = -*r.pointValue;
    r.totalPl = figure(model, Figure::TotalProfit);
    r.floatingPl = figure(model, Figure::FloatingProfit);
    r.online = figure(model, Figure::Online);
    r.funds = figure(model, Figure::CustomerFunds);
    return r;
}

SampleWriter::SampleWriter(const MonitorModel& model, Sink sink)
    : model_(model), sink_(std::move(sink)) {}

void SampleWriter::tick() {
    LocalDateTime t = Clock::instance().now();
    t.second = 0;
    t.millisecond = 0;
    std::string minute = formatDateTime(t);
    const bool sameMinute = minute == lastMinute_;
    if (sameMinute && lastKnown_ == kFigures) return;
    SampleRow row = takeSample(model_, minute);
    const int now = known(row);
    // Nothing to chart yet, or nothing more than this minute's sample already holds.
    if (now == 0 || (sameMinute && now <= lastKnown_)) return;
    lastMinute_ = std::move(minute);
    lastKnown_ = now;
    sink_(row);
}

}  // namespace vantrell
