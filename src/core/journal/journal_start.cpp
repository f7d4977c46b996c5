/*
 * Builds the journal writer and the connectors that open the journal, from the settings plus an
 * optional address and folder. chosenLocation resolves the address once. journalConnector captures
 * that location in a function that opens a fresh connection on each call. startJournal fills the
 * writer's options from the settings and hands it a writer-access connector, turning any exception
 * while starting into a logged null.
 */
#include "core/journal/journal_start.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "core/base/logger.h"
#include "core/base/text_ops.h"
#include "core/journal/damaged_journal.h"
#include "core/settings/setting_keys.h"
#include "core/settings/settings_store.h"

namespace vantrell {
namespace {

using namespace std::chrono_literals;

JournalLocation chosenLocation(const SettingsStore& settings, const JournalChoice& choice) {
    const auto folder = choice.folder.empty() ? settings.file().parent_path() : choice.folder;
    return parseJournalLocation(choice.url.value_or(readJournalSettings(settings).url), folder);
}

// Often enough that no station is taken for silent between two of its heartbeats: the writer's
// own interval, or a quarter of [health] "stationsilent" when that is shorter (at least 1 s).
std::chrono::milliseconds heartbeatEvery(const SettingsStore& settings,
                                         std::chrono::milliseconds every) {
    const auto silent =
        tryNumber(settings.get(setting::kHealthSection, setting::kHealthStationSilent));
    // silent is in seconds, so silent * 250 is a quarter of it in milliseconds. With every = 30 s
    // and stationsilent = 60, 15000 < 30000 gives 15 s. With stationsilent = 200, 50000 ≥ 30000
    // keeps every. A missing, non-numeric, zero, negative or NaN value also keeps every.
    if (!silent || !(*silent > 0) || *silent * 250 >= static_cast<double>(every.count()))
        return every;
    const auto quarter = std::chrono::milliseconds(static_cast<long long>(*silent * 250));
    // stationsilent = 2 gives a quarter of 500 ms, which is raised to 1000 ms, or to every when
    // that is shorter.
    return std::max(quarter, std::min(every, std::chrono::milliseconds(1000ms)));
}

}  // namespace

JournalWatcher::Connect journalConnector(const SettingsStore& settings, const JournalChoice& choice,
                                         Logger& logger, JournalAccess access) {
    // The location is parsed here, so an unusable address throws when the connector is made, not
    // on each connect; logger is held by reference and must outlive the connector.
    return [location = chosenLocation(settings, choice), access, &logger] {
        return openJournal(location, access, [&logger](const std::string& l) { logger.log(l); });
    };
}

std::unique_ptr<JournalWriter> startJournal(const SettingsStore& settings,
                                            const JournalChoice& choice, Logger& logger,
                                            JournalWriter::Options options) {
    try {
        const JournalSettings js = readJournalSettings(settings);
        // The "off" test is on the raw address, before chosenLocation parses it.
        if (choice.url.value_or(js.url) == kJournalOff) {
            logger.log("报警记录已关闭");
            return nullptr;
        }
        options.station = js.station;
        options.keepDays = js.keepDays;
        options.pruneAll = js.pruneAll;
        options.version = settings.get(setting::kVersion);
        options.heartbeatEvery = heartbeatEvery(settings, options.heartbeatEvery);
        // Only a file journal gets a recovery hook; for a server, options.recover stays as the
        // caller passed it.
        if (const JournalLocation location = chosenLocation(settings, choice); !location.server)
            options.recover = [file = location.file, &logger](const std::exception& failure) {
                return recoverSqliteJournal(file, failure,
                                            [&logger](const std::string& l) { logger.log(l); });
            };
        return std::make_unique<JournalWriter>(
            journalConnector(settings, choice, logger, JournalAccess::Writer), logger, options);
    } catch (const std::exception& e) {
        logger.log("报警记录写入失败:" + std::string(e.what()));
        return nullptr;
    }
}

}  // namespace vantrell
