#pragma once

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/journal/sqlite_store.h"

namespace vantrell::bench {

// A journal at `file` holding a test day of one sample a second on 2024-03-01.
inline void writeTestDay(const std::filesystem::path& file) {
    SqliteStore s(file);
    s.transaction([&] {
        for (int i = 0; i < 86400; ++i) {
            char at[32];
            std::snprintf(at, sizeof at, "2024-03-01 %02d:%02d:%02d", i / 3600, i / 60 % 60,
                          i % 60);
            SampleRow r;
            r.at = at;
            r.price = 3900 + 40 * std::sin(i / 3000.0) + (i % 7);
            r.high = 3950;
            r.low = 3850;
            r.zeroLevel = 3700 + i % 13;
            r.pointValue = 150 + i % 50;
            r.totalPl = -12000 + i % 997;
            r.floatingPl = 8000 - i % 991;
            r.online = 100 + i % 40;
            r.funds = 5e6 + i;
            s.putSample(r);
        }
    });
}

}  // namespace vantrell::bench
