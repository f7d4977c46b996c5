#include "core/journal/journal_start.h"

#include <exception>

#include "core/base/logger.h"
#include "core/journal/damaged_journal.h"
#include "core/settings/setting_keys.h"
#include "core/settings/settings_store.h"

namespace vantrell {
namespace {

JournalLocation chosenLocation(const SettingsStore& settings, const JournalChoice& choice) {
    const auto folder = choice.folder.empty() ? settings.file().parent_path() : choice.folder;
    return parseJournalLocation(choice.url.value_or(readJournalSettings(settings).url), folder);
}

}  // namespace

JournalWatcher::Connect journalConnector(const SettingsStore& settings, const JournalChoice& choice,
                                         Logger& logger, JournalAccess access) {
    return [location = chosenLocation(settings, choice), access, &logger] {
        return openJournal(location, access, [&logger](const std::string& l) { logger.log(l); });
    };
}

std::unique_ptr<JournalWriter> startJournal(const SettingsStore& settings,
                                            const JournalChoice& choice, Logger& logger,
                                            JournalWriter::Options options) {
    try {
        const JournalSettings js = readJournalSettings(settings);
        if (choice.url.value_or(js.url) == kJournalOff) {
            logger.log("报警记录已关闭");
            return nullptr;
        }
        options.station = js.station;
        options.keepDays = js.keepDays;
        options.pruneAll = js.pruneAll;
        options.version = settings.get(setting::kVersion);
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
