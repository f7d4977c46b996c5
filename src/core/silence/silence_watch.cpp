#include "core/silence/silence_watch.h"

#include "core/alerts/alarm_kinds.h"
#include "core/alerts/alarm_raise.h"
#include "core/base/clock.h"
#include "core/journal/journal_store.h"

namespace vantrell {
namespace {

constexpr std::int64_t kReminderSeconds = std::int64_t{10} * 60;
// How far back a pass looks for windows that ended: a monitor that was down longer than this
// tells no end it missed.
constexpr std::int64_t kLookBackSeconds = std::int64_t{24} * 60 * 60;
// A high/low episode whose last repeat came this close to the end still held then: the
// monitor repeats it at every quote poll.
constexpr std::int64_t kHoldingSeconds = 60;

std::string timeText(std::int64_t seconds) { return formatDateTime(fromUnixSecondsAsUtc(seconds)); }

std::int64_t secondsOf(const std::string& text) {
    const auto t = parseDateTime(text);
    return t ? unixSecondsAsUtc(*t) : 0;
}

// The high/low alarms the silence kept quiet whose episode was still repeating at its end:
// ?1 the silence, ?2 the end less kHoldingSeconds.
constexpr const char* kHolding =
    "SELECT text FROM alarms WHERE silenced_by = ?1 AND kind IN ('gaodian', 'didian') "
    "AND last_at >= ?2 ORDER BY id";

}  // namespace

void SilenceWatch::setGroupChat(AlarmSink* groupChat) {
    std::lock_guard lock(groupChatMutex_);
    groupChat_ = groupChat;
}

std::string SilenceWatch::describe(const SilenceRow& s) {
    std::string what = s.kind.empty() ? "全部报警" : alarmKindName(s.kind);
    if (!s.customer.empty()) what += " 客户" + s.customer;
    if (!s.ip.empty()) what += " IP" + s.ip;
    return what + ",原因:" + s.reason + ",设置人:" + s.createdBy;
}

bool SilenceWatch::claim(JournalStore& store, const char* column, const SilenceRow& s,
                         const std::string& windowStart) {
    const std::string c(column);
    return store.execute("UPDATE silences SET " + c + " = ?1 WHERE id = ?2 AND " + c + " < ?1",
                         {windowStart, std::to_string(s.id)}) == 1;
}

void SilenceWatch::tell(const SilenceRow& s, const std::string& text) {
    std::lock_guard lock(groupChatMutex_);
    if (groupChat_) groupChat_->raise(makeAlarm(s.kind.empty() ? kInterruptionKind : s.kind, text));
}

void SilenceWatch::tellStart(JournalStore& store, const SilenceRow& s, const SilenceWindow& w) {
    if (s.toldStart >= w.start || !claim(store, "told_start", s, w.start)) return;
    tell(s, "静音开始:" + describe(s) + ",至" + w.end);
}

void SilenceWatch::tellReminder(JournalStore& store, const SilenceRow& s,
                                const LocalDateTime& now) {
    if (s.weekly() || !s.toldReminder.empty()) return;
    if (secondsOf(s.endsAt) - unixSecondsAsUtc(now) > kReminderSeconds) return;
    if (!claim(store, "told_reminder", s, s.startsAt)) return;
    tell(s, "静音将在10分钟后结束:" + describe(s) + ",结束时间" + s.endsAt);
}

void SilenceWatch::tellEnd(JournalStore& store, const SilenceRow& s, const SilenceWindow& w) {
    // An end whose start nobody told (all monitors were down) is left untold too.
    if (s.toldStart < w.start || s.toldEnd >= w.start) return;
    if (!claim(store, "told_end", s, w.start)) return;
    tell(s, "静音结束:" + describe(s));
    const auto holding = store.select(
        kHolding, {std::to_string(s.id), timeText(secondsOf(w.end) - kHoldingSeconds)});
    if (holding.empty() || !claim(store, "told_holding", s, w.start)) return;
    tell(s, "静音结束时报警仍在持续:" + holding.back().at(0));
}

void SilenceWatch::pass(JournalStore& store) {
    const LocalDateTime now = Clock::instance().now();
    const std::int64_t nowSeconds = unixSecondsAsUtc(now);
    const std::string nowText = formatDateTime(now);
    const LocalDateTime since = fromUnixSecondsAsUtc(nowSeconds - kLookBackSeconds);
    std::vector<SilenceRow> active = store.activeSilences(nowText);
    book_.replace(active);

    for (const auto& s : active) {
        if (const auto w = silenceWindowAt(s, now)) {
            tellStart(store, s, *w);
            tellReminder(store, s, now);
        }
        if (const auto w = silenceWindowEndedBy(s, since, now)) tellEnd(store, s, *w);
    }
    for (const auto& s : store.endedSilences(formatDateTime(since), nowText))
        if (const auto w = silenceWindowEndedBy(s, since, now)) tellEnd(store, s, *w);
}

}  // namespace vantrell
