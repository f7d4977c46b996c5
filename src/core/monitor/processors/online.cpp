#include "core/monitor/processors/online.h"

#include <optional>
#include <string_view>
#include <vector>

#include "core/alerts/alarm_raise.h"
#include "core/base/text_ops.h"
#include "core/monitor/control_names.h"
#include "core/monitor/figures.h"
#include "core/monitor/ip_grouping.h"
#include "core/monitor/processor_text.h"
#include "core/monitor/row_index.h"
#include "core/settings/setting_keys.h"

namespace vantrell {
namespace {

constexpr std::string_view kOnline = control::kOnlineList;
constexpr std::string_view kFunds = control::kCustomerFundsList;
// Sub-items of an online row.
constexpr std::size_t kNumber = 3;
// Sub-items of a customer-funds row.
constexpr std::size_t kFundsEquity = 9;
constexpr std::size_t kFundsNumber = 12;

struct Customer {
    std::string number, name, ip;
};

Customer customerOf(const nlohmann::json& e) {
    return {memberText(e, "traderid"), memberText(e, "tradername"), memberText(e, "traderip")};
}

ListRow makeRow(std::size_t caption, const Customer& c, std::string location, bool red) {
    return {std::to_string(caption),
            {c.name, c.ip, std::move(location), c.number, red ? "red" : ""}};
}

const std::string& cell(const ListRow& row, std::size_t i) {
    static const std::string empty;
    return i < row.subItems.size() ? row.subItems[i] : empty;
}

std::string loginText(const Customer& c) { return c.name + "[" + c.ip + "]"; }

AlarmSubject subjectOf(const Customer& c) { return {c.name, c.number, c.ip}; }

// The new-login log line, one journal row of its own kind whatever sound the answer plays;
// false when a silence covers it.
bool logNewLogin(MonitorEnv& env, const Customer& c) {
    const std::string text = "新客户登陆:" + loginText(c);
    env.logger.log(text);
    const AlarmEvent alarm = makeAlarm(env.silences, "loginnew", text, subjectOf(c));
    env.alarms.raise(alarm);
    return alarm.silencedBy == 0;
}

// The watched-place alarm writes no log line; its row names the customer that made it due.
AlarmEvent watchedPlaceAlarm(MonitorEnv& env, const Customer& c, const std::string& location) {
    return makeAlarm(env.silences, "ipyichang", "预警地区客户登陆:" + loginText(c) + location,
                     subjectOf(c));
}

// Marks the list changed however the processing ends, so rows added before a failure show.
struct TouchOnExit {
    MonitorModel& model;
    ~TouchOnExit() { model.touchList(kOnline); }
};

class OnlineProcessor {
  public:
    OnlineProcessor(MonitorEnv& env, const nlohmann::json& arr, const IpPlaces& places)
        : env_(env), arr_(arr), places_(places), rows_(env.model.list(kOnline).rows) {}

    void run() {
        const std::size_t n = arr_.size();
        env_.model.setText(Figure::Online, std::to_string(n) + "人");
        TouchOnExit touch{env_.model};
        if (n == 0) {
            rows_.clear();
            env_.model.setText(Figure::Online, "0人");
            return;
        }
        exempt_ = env_.settings.get(setting::kExemptIp);
        splitSharedAddresses(arr_, dup_, single_, exempt_);
        if (n >= 2 && rows_.empty())
            firstFill();
        else
            update();
    }

  private:
    bool ipAlarmOn() const { return env_.settings.alarmOn(AlarmSwitch::IpWarning); }
    bool inWatchedPlace(const std::string& location) const {
        return containsPlace(location, env_.settings.get(setting::kWatchedPlace));
    }

    // The place found before the hand-off (or its lookup's error), else asked now.
    std::string placeOf(const std::string& ip) {
        if (auto place = places_.find(ip)) return std::move(*place);
        return env_.ip.getIpAddress(ip);
    }

    // Looks the address up, then adds the row at the bottom; returns its location.
    std::string append(const Customer& c, bool red) {
        std::string location = placeOf(c.ip);
        rows_.push_back(makeRow(rows_.size() + 1, c, location, red));
        return location;
    }

    // The watched-place sound of a first fill, at most once per answer.
    void firstFillIpAlarm(const Customer& c, const std::string& location) {
        if (ipAlarmOn() && !ipSounded_ && inWatchedPlace(location)) {
            const AlarmEvent alarm = watchedPlaceAlarm(env_, c, location);
            env_.alarms.raise(alarm);
            playAlarmSound(env_.sound, alarm, "sound\\ipyichang.wav");
            ipSounded_ = alarm.silencedBy == 0;
        }
    }

    void firstFill() {
        for (const auto* e : dup_) {
            const Customer c = customerOf(*e);
            firstFillIpAlarm(c, append(c, true));
        }
        for (const auto* e : single_) {
            const Customer c = customerOf(*e);
            const std::string location = append(c, false);
            if (c.ip == exempt_) continue;
            logNewLogin(env_, c);
            firstFillIpAlarm(c, location);
        }
    }

    void update() {
        KeyArena arena;
        MemberViews views;
        removeDeparted(arena, views);
        bool ipDue = false, newDue = false;
        std::optional<AlarmEvent> ipAlarm;
        // Views of the rows' numbers stay valid while rows are appended: a row's sub-items
        // keep their place when the row itself moves.
        auto known = arena.set(rows_.size() + single_.size());
        for (const auto& row : rows_) known.insert(cell(row, kNumber));
        for (const auto* e : single_) {
            if (!known.insert(views(*e, "traderid")).second) continue;
            const Customer c = customerOf(*e);
            const std::string location = append(c, false);
            if (c.ip == exempt_) continue;
            const bool loud = logNewLogin(env_, c);
            if (ipAlarmOn() && inWatchedPlace(location)) {
                AlarmEvent alarm = watchedPlaceAlarm(env_, c, location);
                if (alarm.silencedBy != 0) {
                    env_.alarms.raise(alarm);
                } else {
                    ipDue = true;
                    if (!ipAlarm) ipAlarm = std::move(alarm);
                }
            } else if (loud)
                newDue = true;
            if (largeFundsAlarm(c)) newDue = false;
        }
        takeDuplicatesOut(arena, views);
        putDuplicatesOnTop();
        if (ipAlarmOn()) {
            if (ipDue) {
                env_.alarms.raise(*ipAlarm);
                playAlarmSound(env_.sound, *ipAlarm, "sound\\ipyichang.wav");
            } else if (newDue)
                env_.sound.play("sound\\loginnew.wav");
        }
    }

    // Deletes the rows of customers the answer no longer lists.
    void removeDeparted(KeyArena& arena, MemberViews& views) {
        auto listed = arena.set(arr_.size());
        for (const auto& e : arr_) listed.insert(views(e, "traderid"));
        std::erase_if(rows_, [&](const ListRow& r) { return !listed.contains(cell(r, kNumber)); });
    }

    // Only with the large-funds SMS switch on: the first customer-funds row of this customer
    // decides. True when the alarm fired.
    bool largeFundsAlarm(const Customer& c) {
        if (!env_.settings.smsOn(SmsSwitch::LargeFunds)) return false;
        for (const auto& row : env_.model.list(kFunds).rows) {
            if (cell(row, kFundsNumber) != c.number) continue;
            const std::string equity = cell(row, kFundsEquity);
            if (toNumber(equity) <= toNumber(env_.settings.get(setting::kLargeFundsWarning)))
                return false;
            const std::string text = "大资金客户上线:" + loginText(c);
            env_.logger.log(text);
            AlarmEvent alarm = makeAlarm(env_.silences, "dazijin", text, subjectOf(c));
            const auto& m = env_.model;
            sendAlarmSms(
                env_.sms, alarm,
                fillTemplate(
                    "大资金%s上线,%s元,盈亏:%s元,今业绩:%s,点位:%s点,每点价值:%s元",
                    {c.name, equity, m.text(Figure::TotalProfit), m.text(Figure::TodayPerformance),
                     m.text(Figure::Price), m.text(Figure::PointValue)}));
            env_.alarms.raise(alarm);
            playAlarmSound(env_.sound, alarm, "sound\\dazijin.wav");
            return alarm.silencedBy == 0;
        }
        return false;
    }

    // For each duplicate entry, deletes the first row (from the top) with its number. Entries
    // with the same number delete that many of its first rows, whatever their order.
    void takeDuplicatesOut(KeyArena& arena, MemberViews& views) {
        if (dup_.empty()) return;
        auto due = arena.map<std::size_t>(dup_.size());
        for (const auto* e : dup_) ++due[views(*e, "traderid")];
        std::erase_if(rows_, [&](const ListRow& r) {
            const auto it = due.find(cell(r, kNumber));
            if (it == due.end() || it->second == 0) return false;
            --it->second;
            return true;
        });
    }

    // Inserts the duplicate group at the top, one row at a time in the group's order, so its
    // last entry stands uppermost. Rows whose lookup succeeded stay when a later one fails.
    void putDuplicatesOnTop() {
        if (dup_.empty()) return;
        std::vector<ListRow> top;
        top.reserve(dup_.size());
        const std::size_t below = rows_.size();
        try {
            for (const auto* e : dup_) {
                const Customer c = customerOf(*e);
                std::string location = placeOf(c.ip);
                top.push_back(makeRow(below + top.size() + 1, c, std::move(location), true));
            }
        } catch (...) {
            rows_.insert(rows_.begin(), top.rbegin(), top.rend());
            throw;
        }
        rows_.insert(rows_.begin(), std::make_move_iterator(top.rbegin()),
                     std::make_move_iterator(top.rend()));
    }

    MonitorEnv& env_;
    const nlohmann::json& arr_;
    const IpPlaces& places_;
    std::vector<ListRow>& rows_;
    std::string exempt_;
    std::vector<const nlohmann::json*> dup_, single_;
    bool ipSounded_ = false;
};

}  // namespace

void processOnline(MonitorEnv& env, const OnlineResult& online) {
    OnlineProcessor(env, online.customers, online.places).run();
}

void processOnline(MonitorEnv& env, const OnlineResult& online,
                   const std::function<void(std::unordered_set<std::string>)>& publish) {
    try {
        processOnline(env, online);
    } catch (...) {
        publish(onlineCustomerNumbers(env.model));
        throw;
    }
    publish(onlineCustomerNumbers(env.model));
}

std::vector<std::string> onlineAddressesToLookUp(const OnlineResult& online,
                                                 const std::unordered_set<std::string>& listed,
                                                 const std::string& exemptIp) {
    std::vector<std::string> addresses;
    std::vector<const nlohmann::json*> dup, single;
    try {
        splitSharedAddresses(online.customers, dup, single, exemptIp);
    } catch (const std::exception&) {
        return addresses;  // the processing fails before any lookup
    }
    const bool firstFill = online.customers.size() >= 2 && listed.empty();
    addresses.reserve(online.customers.size());
    for (const auto* e : dup) addresses.push_back(memberText(*e, "traderip"));
    for (const auto* e : single)
        if (firstFill || !listed.contains(memberText(*e, "traderid")))
            addresses.push_back(memberText(*e, "traderip"));
    return addresses;
}

std::unordered_set<std::string> onlineCustomerNumbers(const MonitorModel& model) {
    std::unordered_set<std::string> numbers;
    for (const auto& row : model.list(kOnline).rows) numbers.insert(cell(row, kNumber));
    return numbers;
}

}  // namespace vantrell
