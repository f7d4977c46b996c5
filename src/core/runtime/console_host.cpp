/*
 * Starts the web console when settings ask for it and the journal is usable, since the console's
 * users and desk both read the journal. Each refusal or failure ends in one log line and leaves no
 * server, so serving() is false and publishSnapshot does nothing.
 */
#include "core/runtime/console_host.h"

#include "core/base/logger.h"
#include "core/console/console_server.h"
#include "core/console/console_settings.h"
#include "core/console/journal_desk.h"
#include "core/console/journal_users.h"
#include "core/journal/journal_location.h"
#include "core/journal/journal_store.h"

namespace vantrell {

bool consoleAsked(const SettingsStore& settings) { return readConsolePlan(settings).on; }

ConsoleHost::ConsoleHost(const SettingsStore& settings, const JournalChoice& journal,
                         Logger& logger) {
    const ConsolePlan plan = readConsolePlan(settings);
    if (!plan.on) return;
    if (!plan.refusal.empty()) {
        logger.log(plan.refusal);
        return;
    }
    // The JournalChoice's url, when set, overrides the one in settings.
    if (journal.url.value_or(readJournalSettings(settings).url) == kJournalOff) {
        logger.log("网页控制台未启动: 报警记录已关闭,控制台的用户保存在报警记录中");
        return;
    }
    try {
        const auto connect = journalConnector(settings, journal, logger);
        users_ = std::make_unique<JournalUsers>(connect());
        desk_ = std::make_unique<JournalDesk>(connect(), readJournalSettings(settings).station);
        auto server = std::make_unique<ConsoleServer>(ConsoleServer::Sources{*users_, desk_.get()},
                                                      plan.server);
        const int port = server->start();
        // Kept only after start() returns, so a failing start leaves server_ null.
        server_ = std::move(server);
        const bool tls = !plan.server.certFile.empty();
        logger.log(std::string("网页控制台已启动: ") + (tls ? "https://" : "http://") +
                   plan.server.host + ":" + std::to_string(port));
    } catch (const std::exception& e) {
        // The users live in the journal: without one nobody could sign in.
        logger.log(std::string("网页控制台未启动: ") + e.what());
        // The server is dropped before the desk and users it refers to.
        server_.reset();
        desk_.reset();
        users_.reset();
    }
}

ConsoleHost::~ConsoleHost() {
    // Stops the server first; the members are then destroyed in reverse order, server_ first.
    if (server_) server_->stop();
}

void ConsoleHost::publishSnapshot(std::string json) {
    if (server_) server_->publishSnapshot(std::move(json));
}

}  // namespace vantrell
