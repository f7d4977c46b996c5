/*
 * Serves the console's journal reads and alarm actions as JSON, over a JournalStore the desk owns.
 * alarms() and samples() first validate the day with journal_sql::nextDay, then turn store rows
 * into JSON arrays under the desk's mutex. handle() builds an AlarmAction stamped with the Clock's
 * time and the desk's station, checks it, and passes it to the store under the same mutex. The
 * mutex allows one store call at a time, so the server's threads can share one connection.
 */
#include "core/console/journal_desk.h"

#include <map>
#include <stdexcept>

#include "core/alerts/alarm_kinds.h"
#include "core/base/clock.h"
#include "core/journal/journal_sql.h"
#include "core/journal/journal_store.h"

namespace vantrell {
namespace {

using nlohmann::json;

// Each action carries both its raw action code and the readable name from alarmActionName.
json actionJson(const AlarmAction& a) {
    return {{"at", a.at},
            {"by", a.by},
            {"station", a.station},
            {"action", a.action},
            {"name", alarmActionName(a.action)},
            {"outcome", a.outcome},
            {"note", a.note}};
}

// "actions" starts empty; alarms() fills it after all of the day's rows have been read.
json rowJson(const JournalRow& r) {
    return {{"id", r.id},
            {"at", r.at},
            {"lastAt", r.lastAt},
            {"count", r.count},
            {"kind", r.kind},
            {"kindName", alarmKindName(r.kind)},
            {"text", r.text},
            {"customer", r.customer},
            {"station", r.station},
            {"sms", r.sms},
            {"smsResult", r.smsResult},
            {"webhookResult", r.webhookResult},
            {"acknowledgedAt", r.acknowledgedAt},
            {"acknowledgedBy", r.acknowledgedBy},
            {"outcome", r.outcome},
            {"note", r.note},
            {"actions", json::array()}};
}

// A figure not taken becomes JSON null rather than 0, so it can be told apart from a real zero.
json figure(const std::optional<double>& v) { return v ? json(*v) : json(nullptr); }

}  // namespace

// Exact, case-sensitive matches only: "Acknowledged" throws.
AlarmState parseAlarmState(const std::string& text) {
    if (text.empty()) return AlarmState::Any;
    if (text == "unacknowledged") return AlarmState::Unacknowledged;
    if (text == "acknowledged") return AlarmState::Acknowledged;
    if (text == "suspicious") return AlarmState::Suspicious;
    throw std::invalid_argument("state is unacknowledged, acknowledged or suspicious");
}

JournalDesk::JournalDesk(std::unique_ptr<JournalStore> store, std::string station)
    : store_(std::move(store)), station_(std::move(station)) {}

JournalDesk::~JournalDesk() = default;

json JournalDesk::alarms(const std::string& day, AlarmState state) {
    // The check runs before the lock is taken, so a malformed day throws without ever holding the
    // mutex.
    journal_sql::nextDay(day);  // checks the form
    JournalFilter filter;
    filter.day = day;
    filter.state = state;
    std::lock_guard lock(mutex_);
    json out = json::array();
    // Maps each alarm id to its position in out, so each action is attached by lookup instead of
    // by searching the array.
    std::map<long long, std::size_t> index;
    for (const JournalRow& r : store_->rows(filter)) {
        index[r.id] = out.size();
        out.push_back(rowJson(r));
    }
    // The actions of the alarms raised since the day; those of later days are left out.
    for (const AlarmAction& a : store_->actions(0, day)) {
        // Actions whose alarm is not among the day's rows are skipped. For example, with rows 7
        // and 9 at positions 0 and 1, an action on alarm 9 goes to out[1]["actions"], and one on
        // alarm 4 is dropped.
        const auto it = index.find(a.alarmId);
        if (it != index.end()) out[it->second]["actions"].push_back(actionJson(a));
    }
    return out;
}

long long JournalDesk::handle(const std::vector<long long>& ids, const std::string& action,
                              const std::string& outcome, const std::string& note,
                              const std::string& by) {
    AlarmAction a;
    // The time comes from the Clock at the moment of handling; the caller supplies none.
    a.at = formatDateTime(Clock::instance().now());
    a.by = by;
    a.station = station_;
    a.action = action;
    a.outcome = outcome;
    a.note = note;
    // Only the three console actions get past this check; checkAlarmAction then checks the whole
    // action before the lock is taken.
    if (action != kActionAcknowledge && action != kActionUnacknowledge && action != kActionNote)
        throw std::invalid_argument("action is ack, unack or note");
    checkAlarmAction(a);
    std::lock_guard lock(mutex_);
    // The count comes from the store; handle() itself does not check that the ids exist.
    return store_->handle(ids, a);
}

json JournalDesk::samples(const std::string& day) {
    journal_sql::nextDay(day);
    json out = json::array();
    std::lock_guard lock(mutex_);
    // The callback appends each SampleRow in the order eachSample delivers it, and the lock is
    // held until eachSample returns.
    store_->eachSample(day, [&out](const SampleRow& s) {
        out.push_back({{"at", s.at},
                       {"price", figure(s.price)},
                       {"high", figure(s.high)},
                       {"low", figure(s.low)},
                       {"zeroLevel", figure(s.zeroLevel)},
                       {"pointValue", figure(s.pointValue)},
                       {"totalPl", figure(s.totalPl)},
                       {"floatingPl", figure(s.floatingPl)},
                       {"online", figure(s.online)},
                       {"funds", figure(s.funds)}});
    });
    return out;
}

}  // namespace vantrell
