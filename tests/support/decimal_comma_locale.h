#pragma once

#include <clocale>
#include <string>

#include <gtest/gtest.h>

namespace vantrell::testing {

// Switches the C library to a decimal-comma number format (as a desktop application does
// for a German user) for the life of the object. scripts/deps generates the locale.
class DecimalCommaLocale {
  public:
    DecimalCommaLocale() : saved_(std::setlocale(LC_ALL, nullptr)) {
        active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~DecimalCommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // Fails the test (never skips it) when the locale is missing.
    bool active() const {
        EXPECT_TRUE(active_) << "locale de_DE.UTF-8 missing: run scripts/deps";
        return active_;
    }

  private:
    std::string saved_;
    bool active_ = false;
};

}  // namespace vantrell::testing
