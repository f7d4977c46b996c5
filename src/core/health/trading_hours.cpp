/*
 * Parses the trading-hours text into one bit per minute of the week from Monday 00:00; open()
 * answers by testing the bit for a local time. Open ranges set bits first, wrapping past Sunday,
 * and then closed daily windows clear the same minutes on every day, so a window wins whatever the
 * item order. Malformed input surfaces as std::invalid_argument and becomes nullopt.
 */
#include "core/health/trading_hours.h"

#include <array>
#include <cctype>
#include <stdexcept>
#include <vector>

namespace vantrell {
namespace {

constexpr int kDay = 24 * 60;
constexpr std::array<std::string_view, 7> kDayNames = {"mon", "tue", "wed", "thu",
                                                       "fri", "sat", "sun"};

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// "hh:mm" → minute of the day; "24:00" is the end of the day.
int parseTime(std::string_view s) {
    // Exactly "hh:mm" after trimming, so "8:00" is rejected. "24:00" yields 1440, which callers
    // reduce modulo the day to 0.
    s = trim(s);
    if (s.size() != 5 || s[2] != ':')
        throw std::invalid_argument("时间应为hh:mm: " + std::string(s));
    for (const std::size_t i : {0u, 1u, 3u, 4u})
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            throw std::invalid_argument("时间应为hh:mm: " + std::string(s));
    const int h = (s[0] - '0') * 10 + (s[1] - '0');
    const int m = (s[3] - '0') * 10 + (s[4] - '0');
    if (m > 59 || h > 24 || (h == 24 && m != 0))
        throw std::invalid_argument("时间无效: " + std::string(s));
    return h * 60 + m;
}

// "Mon 08:00" → minute of the week.
int parseWeekTime(std::string_view s) {
    s = trim(s);
    // The time is everything after the first space. Example: "TUE 08:30" gives 1*1440 + 510 =
    // 1950.
    const auto space = s.find(' ');
    if (space == std::string_view::npos)
        throw std::invalid_argument("应为\"星期 hh:mm\"(如 Mon 08:00): " + std::string(s));
    std::string day(trim(s.substr(0, space)));
    for (auto& c : day) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (std::size_t d = 0; d < kDayNames.size(); ++d)
        if (day == kDayNames[d]) return static_cast<int>(d) * kDay + parseTime(s.substr(space));
    throw std::invalid_argument("星期应为Mon..Sun: " + day);
}

struct Range {
    int from;
    int to;  // exclusive
};

std::pair<std::string_view, std::string_view> splitDash(std::string_view item) {
    // Splits at the first dash; each side is trimmed by the time parsers.
    const auto dash = item.find('-');
    if (dash == std::string_view::npos)
        throw std::invalid_argument("缺少\"-\": " + std::string(item));
    return {item.substr(0, dash), item.substr(dash + 1)};
}

}  // namespace

int weekdayIndex(const LocalDateTime& t) {
    // 1970-01-01 was a Thursday (index 3).
    const std::int64_t days = unixSecondsAsUtc(LocalDateTime{t.year, t.month, t.day}) / 86400;
    return static_cast<int>(((days + 3) % 7 + 7) % 7);
}

// This relies on kStandard always parsing.
TradingHours TradingHours::standard() { return *parse(kStandard); }

std::optional<TradingHours> TradingHours::parse(std::string_view text, std::string* error) {
    std::vector<Range> open;
    std::vector<Range> closed;
    try {
        std::string_view rest = text;
        while (true) {
            const auto comma = rest.find(',');
            const std::string_view item = trim(rest.substr(0, comma));
            // Empty text, a doubled comma or a trailing comma all give an empty item.
            if (item.empty()) throw std::invalid_argument("空的时段");
            if (item.front() == '!') {
                const auto [from, to] = splitDash(item.substr(1));
                // The modulo maps "24:00" to 0, so "!22:00-24:00" ends at midnight.
                closed.push_back({parseTime(from) % kDay, parseTime(to) % kDay});
            } else {
                const auto [from, to] = splitDash(item);
                open.push_back(
                    {parseWeekTime(from) % kMinutesPerWeek, parseWeekTime(to) % kMinutesPerWeek});
            }
            if (comma == std::string_view::npos) break;
            rest = rest.substr(comma + 1);
        }
    } catch (const std::invalid_argument& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
    TradingHours h;
    if (open.empty()) h.open_.set();
    // Equal ends span the whole week (or day): "Mon 00:00-Sun 24:00", "!00:00-24:00".
    for (const Range& r : open) {
        // The do-while marks from first and stops on reaching to, so to is exclusive and from ==
        // to covers everything. Example "Mon 08:00-Sat 04:00": minutes 480 to 7439.
        int m = r.from;
        do {
            h.open_.set(m);
            m = (m + 1) % kMinutesPerWeek;
        } while (m != r.to);
    }
    for (const Range& r : closed) {
        for (int day = 0; day < 7; ++day) {
            // A window that crosses midnight, such as "!22:00-02:00", clears 22:00-23:59 and
            // 00:00-01:59 within each day index; over all seven days this closes every night.
            int m = r.from;
            do {
                h.open_.reset(day * kDay + m);
                m = (m + 1) % kDay;
            } while (m != r.to);
        }
    }
    return h;
}

bool TradingHours::open(const LocalDateTime& t) const {
    // bitset::test throws std::out_of_range when the computed index reaches the week's size.
    return open_.test(weekdayIndex(t) * kDay + t.hour * 60 + t.minute);
}

}  // namespace vantrell
