#include "core/journal/journal_start.h"

#include <exception>

#include "core/base/logger.h"
#include "core/journal/journal_location.h"
#include "core/settings/settings_store.h"

namespace vantrell {

JournalWatcher::Connect journalConnector(const SettingsStore& settings, const JournalChoice& choice,
                                         Logger& logger) {
    const auto folder = choice.folder.empty() ? settings.file().parent_path() : choice.folder;
    const JournalLocation location =
        parseJournalLocation(choice.url.value_or(readJournalSettings(settings).url), folder);
    return [location, &logger] {
        return openJournal(location, [&logger](const std::string& l) { logger.log(l); });
    };
}

std::unique_ptr<JournalWriter> startJournal(const SettingsStore& settings,
                                            const JournalChoice& choice, Logger& logger) {
    try {
        const JournalSettings js = readJournalSettings(settings);
        if (choice.url.value_or(js.url) == kJournalOff) {
            logger.log("报警记录已关闭");
            return nullptr;
        }
        JournalWriter::Options options;
        options.station = js.station;
        options.keepDays = js.keepDays;
        return std::make_unique<JournalWriter>(journalConnector(settings, choice, logger), logger,
                                               options);
    } catch (const std::exception& e) {
        logger.log("报警记录写入失败:" + std::string(e.what()));
        return nullptr;
    }
}

}  // namespace vantrell
