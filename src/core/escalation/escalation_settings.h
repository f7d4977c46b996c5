#pragma once

#include <string>
#include <vector>

namespace vantrell {

class Logger;
class SettingsStore;

// The [escalation] section: how long an alarm of a covered kind may stay unacknowledged before
// the group chat is told again, @-mentioning mention1 (step 1), and before sms2 gets an SMS
// (step 2).
struct EscalationSettings {
    bool on = false;
    std::vector<std::string> kinds;
    int after1Minutes = 5;
    std::vector<std::string> mention1;
    int after2Minutes = 15;
    std::string sms2;

    bool covers(const std::string& kind) const;
};

// The settings in force; a number of minutes that is not a whole number from 1 to 10080 is
// logged and replaced by its default.
EscalationSettings readEscalationSettings(const SettingsStore& settings, Logger& logger);

}  // namespace vantrell
