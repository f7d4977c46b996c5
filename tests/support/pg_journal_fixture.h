/*
 * A gtest fixture that starts one PostgreSQL server per suite and a fresh database per test,
 * installs a fixed clock for each test, and builds journal writers that connect to that test's
 * database. SetUpTestSuite must run before SetUp, which reads the shared server, and TearDown
 * clears the clock SetUp installed.
 */
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/journal/journal_location.h"
#include "core/journal/journal_writer.h"
#include "core/journal/pg_store.h"
#include "support/journal_test_util.h"
#include "support/pg_server.h"

namespace vantrell::testing {

// One server for the suite; a database per test. A server that cannot start fails every test.
class PgJournal : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        try {
            // The error is kept rather than rethrown, so each test fails in SetUp with the reason
            // instead of the whole suite aborting.
            server = new PgServer();
        } catch (const std::exception& e) {
            startError = e.what();
        }
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(server, nullptr) << startError;
        Clock::setInstance(&clock);
        // The counter lives across tests, giving names journal1, journal2 and so on, because every
        // test shares the server and CREATE DATABASE fails on a name already used.
        static int serial = 0;
        url = server->createDatabase("journal" + std::to_string(++serial));
        // The address from createDatabase carries no password; connections get it from PGPASSWORD.
        location = parseJournalLocation(url, {});
    }
    void TearDown() override { Clock::setInstance(nullptr); }

    std::unique_ptr<JournalWriter> writer(const std::string& station, RecordingLogger& logger) {
        return writerTo([this] { return std::make_unique<PgStore>(location.target); }, station,
                        logger);
    }
    // A writer that retries at once; options gives the rest (heartbeat, listeners).
    static std::unique_ptr<JournalWriter> writerTo(JournalWriter::Connect connect,
                                                   const std::string& station,
                                                   RecordingLogger& logger,
                                                   JournalWriter::Options o = {}) {
        o.station = station;
        // Overrides any retry the caller put in the options, so failed connections are retried
        // after 50 ms.
        o.retry = std::chrono::milliseconds(50);
        return std::make_unique<JournalWriter>(std::move(connect), logger, o);
    }

    static inline PgServer* server = nullptr;
    static inline std::string startError;
    FixedClock clock{{2024, 3, 1, 12, 0, 0}};
    std::string url;
    JournalLocation location;
};

}  // namespace vantrell::testing
