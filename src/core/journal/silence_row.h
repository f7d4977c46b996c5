#pragma once

#include <string>

namespace vantrell {

// One row of the journal's "silences" table: a time in which the alarms it matches go to the
// journal only (marked silenced_by), with no sound, SMS or group-chat message. Kept in the
// journal so that every station sharing it silences alike.
struct SilenceRow {
    long long id = 0;
    // What it matches, each empty for every one: an alarm kind, a customer (number or name),
    // an IP address.
    std::string kind;
    std::string customer;
    std::string ip;
    // A one-off window: from startsAt up to endsAt ("yyyy-mm-dd hh:nn:ss"); empty when weekly.
    std::string startsAt;
    std::string endsAt;
    // A weekly window: the days it starts on, digits 1 (Monday) to 7 (Sunday) such as "12345",
    // from dailyFrom up to dailyTo ("hh:mm"); a dailyTo not after dailyFrom ends the next day.
    // Empty for a one-off window.
    std::string weekdays;
    std::string dailyFrom;
    std::string dailyTo;
    std::string reason;  // never empty
    std::string createdBy;
    std::string station;
    std::string createdAt;  // "yyyy-mm-dd hh:nn:ss"
    std::string endedAt;    // an early end; empty while it runs
    // What the group chat has been told, each the start of the window told about (claimed by
    // the one station that tells it): its start, its end, the reminder before a one-off end,
    // and an episode that outlasted the window.
    std::string toldStart;
    std::string toldEnd;
    std::string toldReminder;
    std::string toldHolding;

    bool weekly() const { return !weekdays.empty(); }
    friend bool operator==(const SilenceRow&, const SilenceRow&) = default;
};

// Throws std::invalid_argument when the row is not a silence the journal takes: a reason, and
// either a one-off window that ends after it starts or weekdays 1-7 with two "hh:mm" times.
void checkSilence(const SilenceRow& row);

}  // namespace vantrell
