/*
 * Checks that looked-up IP places are kept in the journal's database on both backends. A place is
 * stored per address, replaced by a later lookup of the same address, and read back by the time of
 * its lookup. The second test runs the alarm outputs three times against a fake place server and
 * counts its requests. This shows that a restart or a second station reuses places fresher than 30
 * days instead of asking the service again.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/journal/ip_place_row.h"
#include "core/monitor/monitor_model.h"
#include "core/net/ip_location.h"
#include "core/net/ip_places.h"
#include "core/runtime/alarm_outputs.h"
#include "core/runtime/ip_place_sharing.h"
#include "core/settings/setting_keys.h"
#include "support/case_name.h"
#include "support/doubles.h"
#include "support/ip_place_server.h"
#include "support/journal_backends.h"
#include "support/recording_logger.h"

namespace vantrell::testing {
namespace {

// Seconds in a day, for lookup times kept as unix seconds like clock.unixMs() / 1000.
constexpr std::int64_t kDay = 86400;

// The IP places kept in the journal's database, on both backends.
class IpPlacesJournal : public BothJournals {
  protected:
    // The PostgreSQL backend uses the fixture's url; otherwise the journal is a journal.sqlite
    // path in the temporary folder.
    std::string journalUrl() const {
        return GetParam().postgres ? url : (dir.path() / "journal.sqlite").string();
    }
    // Orders rows by address, because the tests compare against a fixed list and do not rely on
    // the order ipPlacesSince returns.
    static std::vector<IpPlaceRow> sorted(std::vector<IpPlaceRow> rows) {
        std::sort(rows.begin(), rows.end(),
                  [](const auto& a, const auto& b) { return a.address < b.address; });
        return rows;
    }
};

TEST_P(IpPlacesJournal, APlaceIsKeptReplacedAndReadByTheTimeOfItsLookup) {
    auto store = open();
    store->putIpPlace({"1.1.1.1", "北京市", "2024-01-01 09:00:00", 1704070800});
    store->putIpPlace({"2.2.2.2", "上海市", "2024-02-20 09:00:00", 1708390800});
    // Same address again: the expected rows show this later lookup replaces the first place
    // instead of adding a second row.
    store->putIpPlace({"1.1.1.1", "山东省泰安市", "2024-02-25 10:00:00", 1708826400});

    const std::vector<IpPlaceRow> expected = {
        {"1.1.1.1", "山东省泰安市", "2024-02-25 10:00:00", 1708826400},
        {"2.2.2.2", "上海市", "2024-02-20 09:00:00", 1708390800}};
    // Committed, seen by another connection.
    EXPECT_EQ(sorted(open()->ipPlacesSince(1708390800)), expected);
    // The bound is inclusive. Since 1708390800 both places come back; one second later only the
    // place looked up at 1708826400 does.
    EXPECT_EQ(open()->ipPlacesSince(1708390801), std::vector<IpPlaceRow>{expected[0]});
}

// A restart, and another station sharing the journal, find the places kept: they ask the
// service for none of them, except one looked up more than 30 days ago.
TEST_P(IpPlacesJournal, ARestartAndAnotherStationAskOnlyForPlacesOlderThan30Days) {
    IpPlaceServer server;
    server.place("60.216.7.7", "山东省泰安市");
    TempSettings temp;
    SettingsStore& settings = temp.store();
    settings.set("iphost", server.hostPort());
    settings.set(setting::kJournalSection, setting::kJournalUrl, journalUrl());
    std::vector<std::string> addresses = {"60.216.7.7", "10.1.0.5"};
    // Two known addresses plus 198 more make 200, so the first run asks for 199: every one but the
    // fresh 60.216.7.7.
    for (int i = 1; i <= 198; ++i) addresses.push_back("10.2.0." + std::to_string(i));
    {
        auto store = open();
        const std::int64_t now = clock.unixMs() / 1000;
        // 31 days old, past the 30-day limit, so it is looked up again.
        store->putIpPlace({"10.1.0.5", "旧地方", "2024-01-30 11:00:00", now - 31 * kDay});
        // One second inside the 30 days, so the journal's copy is used.
        store->putIpPlace(
            {"60.216.7.7", "山东省泰安市", "2024-01-31 13:00:00", now - 30 * kDay + 1});
    }

    std::vector<int> asked;
    // desk1 twice stands for a restart, and desk2 for another station sharing the journal.
    for (const char* station : {"desk1", "desk1", "desk2"}) {
        SCOPED_TRACE(station);
        settings.set(setting::kJournalSection, setting::kJournalStation, station);
        RecordingLogger logger;
        MonitorModel model;
        AlarmOutputs outputs(settings, logger, model, {std::nullopt, dir.path()}, {});
        IpLocationService service(settings);
        shareIpPlaces(service, outputs);
        const int before = server.requests();
        const IpPlaces places = lookUpPlaces(service, addresses, 16);
        // Requests made during this run alone, taken from the server's running count.
        asked.push_back(server.requests() - before);
        EXPECT_EQ(places.find("60.216.7.7"), "山东省泰安市");
        EXPECT_EQ(places.find("10.1.0.5"), "局域网");  // asked again, not the stale place
        outputs.close();
    }
    // The first run asks for all but the place 30 days old.
    EXPECT_EQ(asked, (std::vector<int>{199, 0, 0}));
    // The first run kept what it looked up, so each of the 200 addresses has a place in the
    // journal.
    EXPECT_EQ(open()->ipPlacesSince(0).size(), 200u);
}

INSTANTIATE_TEST_SUITE_P(Backends, IpPlacesJournal, kBothBackends, NameByWhat());

}  // namespace
}  // namespace vantrell::testing
