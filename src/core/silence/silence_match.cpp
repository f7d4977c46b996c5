/*
 * Turns silence rows into time spans on one seconds axis, where local date-times are counted as if
 * they were UTC. A one-off silence gives one span; a weekly one gives a span on each listed
 * weekday. asHappened cuts each span by an early end. eachSpan enumerates the spans for the two
 * window queries, and silencingId pairs a window check with silenceMatches' field filter.
 */
#include "core/silence/silence_match.h"

#include <cstdint>

namespace vantrell {
namespace {

constexpr std::int64_t kDay = std::int64_t{24} * 60 * 60;

std::int64_t secondsOf(const std::string& text) {
    const auto t = parseDateTime(text);
    // Unparsable text counts as second 0.
    return t ? unixSecondsAsUtc(*t) : 0;
}

std::string textOf(std::int64_t seconds) { return formatDateTime(fromUnixSecondsAsUtc(seconds)); }

// Floor division, for days before 1970 too.
std::int64_t dayOf(std::int64_t seconds) {
    // Example: -1 gives -((1 + 86399) / 86400) = -1, where plain division would give 0.
    return seconds >= 0 ? seconds / kDay : -((-seconds + kDay - 1) / kDay);
}

// 1 (Monday) to 7 (Sunday); day 0, 1970-01-01, was a Thursday.
char weekdayOf(std::int64_t day) { return static_cast<char>('1' + ((day % 7 + 7 + 3) % 7)); }

std::int64_t minutesOf(const std::string& hhmm) {
    // Expects "hh:mm", with the hour at index 0 and the minutes at index 3: "22:30" gives 1350.
    return std::stoll(hhmm.substr(0, 2)) * 60 + std::stoll(hhmm.substr(3, 2));
}

struct Span {
    std::int64_t start = 0;
    std::int64_t end = 0;
};

// The weekly window that starts on the day, when the silence has one then.
std::optional<Span> weeklyOn(const SilenceRow& s, std::int64_t day) {
    if (s.weekdays.find(weekdayOf(day)) == std::string::npos) return std::nullopt;
    const std::int64_t from = minutesOf(s.dailyFrom);
    std::int64_t length = minutesOf(s.dailyTo) - from;
    // Example: 22:00-02:00 gives 120 - 1320 = -1200, plus 1440 = 240 minutes, ending the next day;
    // equal times give a full 24 hours.
    if (length <= 0) length += std::int64_t{24} * 60;
    const std::int64_t start = day * kDay + from * 60;
    return Span{start, start + length * 60};
}

// The span as it happened: cut by an early end, none when the end came before it started.
std::optional<Span> asHappened(const SilenceRow& s, Span span) {
    if (s.endedAt.empty()) return span;
    const std::int64_t ended = secondsOf(s.endedAt);
    // An end at or before the start means this span never took effect.
    if (ended <= span.start) return std::nullopt;
    if (ended < span.end) span.end = ended;
    return span;
}

// The spans of the silence that start from firstDay to lastDay, as they happened.
template <class Visit>
void eachSpan(const SilenceRow& s, std::int64_t firstDay, std::int64_t lastDay, Visit visit) {
    // A one-off silence has exactly one span, whatever the day range.
    if (!s.weekly()) {
        if (auto span = asHappened(s, {secondsOf(s.startsAt), secondsOf(s.endsAt)})) visit(*span);
        return;
    }
    for (std::int64_t day = firstDay; day <= lastDay; ++day)
        if (auto window = weeklyOn(s, day))
            if (auto span = asHappened(s, *window)) visit(*span);
}

}  // namespace

std::optional<SilenceWindow> silenceWindowAt(const SilenceRow& silence, const LocalDateTime& at) {
    const std::int64_t now = unixSecondsAsUtc(at);
    std::optional<SilenceWindow> found;
    // The day before is checked too, because a weekly window started then can run past midnight:
    // Friday 22:00-02:00 covers Saturday 01:00.
    eachSpan(silence, dayOf(now) - 1, dayOf(now), [&](Span span) {
        if (span.start <= now && now < span.end)
            found = SilenceWindow{textOf(span.start), textOf(span.end)};
    });
    return found;
}

std::optional<SilenceWindow> silenceWindowEndedBy(const SilenceRow& silence,
                                                  const LocalDateTime& since,
                                                  const LocalDateTime& at) {
    const std::int64_t from = unixSecondsAsUtc(since);
    const std::int64_t now = unixSecondsAsUtc(at);
    std::optional<Span> latest;
    // Starts one day before `since` so that a window started then but ending after `since` is
    // still seen.
    eachSpan(silence, dayOf(from) - 1, dayOf(now), [&](Span span) {
        // An end exactly at `since` is excluded and one exactly at `now` included; the latest end
        // wins.
        if (from < span.end && span.end <= now && (!latest || span.end > latest->end))
            latest = span;
    });
    if (!latest) return std::nullopt;
    return SilenceWindow{textOf(latest->start), textOf(latest->end)};
}

bool silenceMatches(const SilenceRow& silence, const AlarmEvent& alarm) {
    // Each empty field matches anything; the customer may match either the alarm's name or its
    // number.
    if (!silence.kind.empty() && silence.kind != alarm.kind) return false;
    if (!silence.customer.empty() && silence.customer != alarm.customer &&
        silence.customer != alarm.customerNumber)
        return false;
    return silence.ip.empty() || silence.ip == alarm.ip;
}

long long silencingId(const std::vector<SilenceRow>& silences, const AlarmEvent& alarm,
                      const LocalDateTime& at) {
    // The first match in vector order wins when silences overlap.
    for (const auto& s : silences)
        if (silenceMatches(s, alarm) && silenceWindowAt(s, at)) return s.id;
    return 0;
}

std::string silenceWindowText(const SilenceRow& s) {
    // Non-empty weekdays choose the weekly form of the text.
    if (!s.weekdays.empty()) return "每周" + s.weekdays + " " + s.dailyFrom + "-" + s.dailyTo;
    return s.startsAt + "至" + s.endsAt;
}

}  // namespace vantrell
