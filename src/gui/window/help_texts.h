#pragma once

#include <string>

namespace vantrell {

// The alarm help text of the settings page (`Label54`); exemptAddress is the phone network's
// fixed address that the duplicate-IP alarm leaves out ("mobileip").
std::string alarmHelpText(const std::string& exemptAddress);
// The help text of the customer-maintenance page (`Label1`).
std::string accountsHelpText();

}  // namespace vantrell
