#pragma once

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/journal/sqlite_store.h"

namespace vantrell::bench {

// A journal at `file` holding a test day of one sample a second on `day`; `shift` moves every
// figure, so that two days need different axes.
inline void writeTestDay(const std::filesystem::path& file, const char* day = "2024-03-01",
                         double shift = 0) {
    SqliteStore s(file);
    s.transaction([&] {
        for (int i = 0; i < 86400; ++i) {
            char at[32];
            std::snprintf(at, sizeof at, "%s %02d:%02d:%02d", day, i / 3600, i / 60 % 60, i % 60);
            SampleRow r;
            r.at = at;
            r.price = shift + 3900 + 40 * std::sin(i / 3000.0) + (i % 7);
            r.high = shift + 3950;
            r.low = shift + 3850;
            r.zeroLevel = shift + 3700 + i % 13;
            r.pointValue = shift + 150 + i % 50;
            r.totalPl = -12000 - 100 * shift + i % 997;
            r.floatingPl = 8000 + 100 * shift - i % 991;
            r.online = 100 + shift / 10 + i % 40;
            r.funds = 5e6 + 1000 * shift + i;
            s.putSample(r);
        }
    });
}

}  // namespace vantrell::bench
